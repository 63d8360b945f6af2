// Which keys each language holds. Russian and English hold every key; the other languages leave
// out the ones below, and Brazilian Portuguese leaves out a few more. A key a language lacks shows
// in English.
import type { TranslationKey } from './ru';
import { LANGUAGES } from './languages';

/** Keys every language holds. */
export const KEYS_HELD_BY_ALL: readonly TranslationKey[] = [
  'bg.center', 'bg.chooseImage', 'bg.color', 'bg.fill', 'bg.fit', 'bg.image', 'bg.mode', 'bg.opacity',
  'bg.removeImage', 'bg.tile', 'bg.title', 'cloud.connect', 'cloud.connected', 'cloud.connectedDrives',
  'cloud.connecting', 'cloud.disconnect', 'cloud.disconnectConfirm', 'cloud.download', 'cloud.googleDrive',
  'cloud.noAccounts', 'cloud.notConnected', 'common.cancel', 'common.items', 'common.move', 'common.ok',
  'common.yes', 'create.cancel', 'create.create', 'create.excelDoc', 'create.folder', 'create.htmlPage',
  'create.name', 'create.presentation', 'create.textDoc', 'create.wordDoc', 'ctx.bookmark', 'ctx.copy',
  'ctx.copyPath', 'ctx.cut', 'ctx.delete', 'ctx.newFile', 'ctx.newFolder', 'ctx.open', 'ctx.openNewTab',
  'ctx.paste', 'ctx.properties', 'ctx.rename', 'file.folder', 'file.modified', 'file.name', 'file.size',
  'file.type', 'filter.addFormat', 'filter.all', 'filter.archives', 'filter.audio', 'filter.code',
  'filter.config', 'filter.custom', 'filter.databases', 'filter.documents', 'filter.executables',
  'filter.folders', 'filter.fonts', 'filter.images', 'filter.video', 'lang.search', 'lang.select',
  'nav.allHistory', 'nav.back', 'nav.collapse', 'nav.forward', 'nav.recentClosed', 'nav.refresh',
  'nav.reopenTab', 'nav.searchIn', 'nav.up', 'onb.back', 'onb.connected', 'onb.connectedDesc',
  'onb.customToolbar', 'onb.feature1', 'onb.feature2', 'onb.feature3', 'onb.flexSidebar', 'onb.hotkeys',
  'onb.hotkeysDesc', 'onb.icons', 'onb.news', 'onb.next', 'onb.personalize', 'onb.personalizeDesc',
  'onb.selectLang', 'onb.start', 'onb.themes', 'onb.welcome', 'onb.welcomeDesc', 'preview.created',
  'preview.loading', 'preview.modified', 'preview.readError', 'preview.readonly', 'preview.select',
  'preview.size', 'preview.type', 'search.apply', 'search.clear', 'search.date', 'search.dateFrom',
  'search.dateTo', 'search.fileTypes', 'search.filters', 'search.size', 'search.sizeFrom', 'search.sizeTo',
  'settings.about', 'settings.appearance', 'settings.atEnd', 'settings.author', 'settings.channel',
  'settings.channelDesc', 'settings.checkUpdates', 'settings.checking', 'settings.clearHistory',
  'settings.cloudDrives', 'settings.colorTheme', 'settings.dark', 'settings.days', 'settings.description',
  'settings.display', 'settings.downloadInstall', 'settings.downloading', 'settings.extensions',
  'settings.extensionsDesc', 'settings.files', 'settings.foldersTop', 'settings.foldersTopDesc',
  'settings.hiddenDesc', 'settings.hiddenFiles', 'settings.history', 'settings.iconSize',
  'settings.iconStyle', 'settings.installDesc', 'settings.installRestart', 'settings.keepHistory',
  'settings.keepHistoryDesc', 'settings.language', 'settings.latestVersion', 'settings.light',
  'settings.links', 'settings.nearby', 'settings.newTab', 'settings.newTabEnd', 'settings.newTabNext',
  'settings.noConnection', 'settings.other', 'settings.reset', 'settings.resetApp', 'settings.resetConfirm',
  'settings.resetDesc', 'settings.showWelcome', 'settings.showWelcomeDesc', 'settings.sidebar',
  'settings.sidebarDesc', 'settings.sidebarSections', 'settings.special', 'settings.tabs', 'settings.themed',
  'settings.title', 'settings.toolbar', 'settings.toolbarDesc', 'settings.toolbarItems', 'settings.updates',
  'settings.version', 'sidebar.bookmarks', 'sidebar.drives', 'sidebar.open', 'sidebar.openNewTab',
  'sidebar.quickAccess', 'sidebar.recent', 'sidebar.removeBookmark', 'sidebarCfg.bookmarks',
  'sidebarCfg.drives', 'sidebarCfg.quickAccess', 'sidebarCfg.recent', 'sort.byDate', 'sort.byExt',
  'sort.bySize', 'sort.byType', 'sort.grouping', 'sort.modified', 'sort.name', 'sort.none', 'sort.size',
  'sort.type', 'status.calculate', 'status.calculating', 'status.folderSize', 'status.items',
  'status.searchLimit', 'status.selected', 'tab.close', 'tab.deleteGroup', 'tab.new', 'tab.newGroup', 'tab.pin',
  'tab.removeFromGroup', 'tab.rename', 'tab.renameGroup', 'tab.unpin', 'toolbar.copy', 'toolbar.create',
  'toolbar.cut', 'toolbar.delete', 'toolbar.extensions', 'toolbar.filter', 'toolbar.paste', 'toolbar.rename',
  'toolbar.sort', 'toolbar.view', 'toolbarCfg.bookmark', 'toolbarCfg.clipboard', 'toolbarCfg.create',
  'toolbarCfg.dualPane', 'toolbarCfg.filter', 'toolbarCfg.foldersFirst', 'toolbarCfg.hidden',
  'toolbarCfg.preview', 'toolbarCfg.sidebar', 'toolbarCfg.sort', 'toolbarCfg.view', 'view.details',
  'view.huge', 'view.large', 'view.list', 'view.normal', 'view.small',
];

/** Keys every language but Brazilian Portuguese holds. */
export const KEYS_HELD_BY_ALL_BUT_PT_BR: readonly TranslationKey[] = [
  'ctx.revealLocation', 'fileop.alreadyExists', 'fileop.andMore', 'fileop.conflictTitle', 'fileop.copying',
  'fileop.delete', 'fileop.deleteForever', 'fileop.deleteForeverDesc', 'fileop.keepBoth', 'fileop.moving',
  'fileop.replace', 'fileop.skip', 'nav.copyPath', 'settings.appIcon', 'settings.appIconDesc',
  'settings.appIconFolder', 'settings.appIconFolderMascot', 'settings.appIconMascot', 'settings.clearLogs',
  'settings.clickDouble', 'settings.clickMode', 'settings.clickModeDesc', 'settings.clickSingle',
  'settings.diagnostics', 'settings.keepHistoryNote', 'settings.logsPath', 'settings.newTabInGroup',
  'settings.newTabInGroupDesc', 'settings.openLogs', 'settings.sendReports', 'settings.sendReportsDesc',
  'settings.tabClose', 'settings.tabCloseActive', 'settings.tabCloseAll', 'settings.tabCloseDesc',
  'settings.tabCloseHover', 'settings.tabCloseHoverDesc', 'settings.tabCloseNone', 'settings.thumbnails',
  'settings.thumbnailsDesc', 'settings.winContextMenu', 'settings.winContextMenuDesc',
  'settings.winDefaultHandler', 'settings.winDefaultHandlerDesc', 'settings.winE', 'settings.winEDesc',
  'settings.winENone', 'settings.winIntegration', 'settings.winIntegrationDesc', 'settings.winIntegrationNote', 'toast.copied',
];

/** Keys only Russian and English hold. */
export const KEYS_HELD_BY_RU_EN_ONLY: readonly TranslationKey[] = [
  'cloud.connectFailed', 'cloud.openFile', 'columns.reset', 'columns.resize', 'columns.show', 'create.bitmap', 'create.noExt',
  'create.pngImage', 'create.rtf', 'ctx.create7z', 'ctx.createRar', 'ctx.createZip', 'ctx.extract',
  'ctx.openWith', 'ctx.preview', 'file.created', 'file.extension', 'fileop.archiving', 'fileop.copiedBeforeFailure',
  'fileop.downloading', 'fileop.movedBeforeFailure', 'fileop.notCopied', 'fileop.notMoved',
  'preview.cannotShow', 'preview.encoding', 'preview.noDecoder', 'preview.notText', 'prop.attributes', 'prop.created', 'prop.hidden', 'prop.location', 'prop.modified', 'prop.readonly',
  'prop.size', 'prop.symlink', 'prop.type', 'refusal.bytes', 'refusal.createFile', 'refusal.createFolder',
  'refusal.folderTakes', 'refusal.nameLength', 'refusal.notAName', 'refusal.open', 'refusal.pathLength', 'refusal.rename',
  'refusal.systemTakes', 'refusal.units', 'settings.contextMenu', 'settings.contextMenuDesc',
  'settings.createMenu', 'settings.createMenuDesc', 'settings.uninstallApp', 'settings.uninstallConfirm',
  'settings.uninstallDesc', 'settings.website', 'sidebar.copyPath', 'sidebar.openNewWindow',
  'sidebar.removeRecent', 'theme.dark-cyan', 'theme.dark-default', 'theme.dark-gold', 'theme.dark-green',
  'theme.dark-midnight', 'theme.dark-nord', 'theme.dark-ocean', 'theme.dark-purple', 'theme.dark-red',
  'theme.dark-rose', 'theme.light-cool', 'theme.light-default', 'theme.light-green', 'theme.light-rose',
  'theme.light-warm', 'theme.minimal', 'theme.monochrome', 'theme.themed', 'theme.vivid', 'toast.failed',
  'toast.leftOut', 'toast.saved',
];

/** The keys the language with this code holds; none for a code the language table lacks. */
export function keysHeldBy(code: string): readonly TranslationKey[] {
  if (code === 'ru' || code === 'en') return [...KEYS_HELD_BY_ALL, ...KEYS_HELD_BY_ALL_BUT_PT_BR, ...KEYS_HELD_BY_RU_EN_ONLY];
  if (code === 'pt-BR') return KEYS_HELD_BY_ALL;
  if (LANGUAGES.some((language) => language.code === code)) return [...KEYS_HELD_BY_ALL, ...KEYS_HELD_BY_ALL_BUT_PT_BR];
  return [];
}
