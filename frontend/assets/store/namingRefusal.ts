// A name or a path the user typed that the program refuses, told in the words of the user's action
// and the page's language ("Cannot rename: the name is 304 bytes long, and this folder takes at most
// 255"), never in the command's; the error log keeps the whole refusal.
import { nameRefusal } from '../backend';
import type { TranslationKey } from '../i18n';
import { TRANSLATIONS, translate } from '../i18n/translate';
import { logJsError } from './errorLog';
import { logError } from './helpers';

/** The actions that take a name or a path the user typed. */
export type NamingAction = 'rename' | 'createFolder' | 'createFile' | 'open';

const ACTION_TEXTS: Record<NamingAction, TranslationKey> = {
  rename: 'refusal.rename',
  createFolder: 'refusal.createFolder',
  createFile: 'refusal.createFile',
  open: 'refusal.open',
};

/** What the user reads of `error`, met in `action`; null when it is no refusal of the name. */
export function namingRefusalText(action: NamingAction, error: unknown, language: string): string | null {
  const refusal = nameRefusal(error);
  if (!refusal) return null;
  const t = (key: TranslationKey) => translate(TRANSLATIONS, language, key);
  if (refusal.kind === 'not-a-name') return `${t(ACTION_TEXTS[action])}: ${t('refusal.notAName')}`;
  const length = `${t(refusal.what === 'name' ? 'refusal.nameLength' : 'refusal.pathLength')} ${refusal.length} ${t(
    refusal.unit === 'bytes' ? 'refusal.bytes' : 'refusal.units',
  )}`;
  const limit = `${t(refusal.taker === 'folder' ? 'refusal.folderTakes' : 'refusal.systemTakes')} ${refusal.limit}`;
  return `${t(ACTION_TEXTS[action])}: ${length}, ${limit}`;
}

interface FailureShown {
  language: string;
  reportFailure(prefix: string, error: unknown): void;
  showFailure(text: string): void;
}

/** Shows the failure of `action`: a refusal of the name in the user's words, logged whole;
 * any other failure as every failure is. Answers the text shown. */
export function reportNamingFailure(state: FailureShown, action: NamingAction, prefix: string, error: unknown): string {
  const words = namingRefusalText(action, error, state.language);
  if (words === null) {
    state.reportFailure(prefix, error);
    return String(error);
  }
  logError(prefix, error);
  logJsError(`${prefix} ${String(error)}`);
  state.showFailure(words);
  return words;
}
