// What an extension means to the views: its type description and the preview kinds.

const DESCRIPTIONS: Record<string, string> = {
  jpg: 'Изображение JPEG', jpeg: 'Изображение JPEG', png: 'Изображение PNG', gif: 'Изображение GIF',
  svg: 'Изображение SVG', webp: 'Изображение WebP', bmp: 'Изображение BMP', ico: 'Иконка',
  mp4: 'Видео MP4', avi: 'Видео AVI', mkv: 'Видео MKV', mov: 'Видео MOV',
  mp3: 'Аудио MP3', wav: 'Аудио WAV', flac: 'Аудио FLAC', ogg: 'Аудио OGG',
  pdf: 'Документ PDF', doc: 'Документ Word', docx: 'Документ Word', xls: 'Таблица Excel', xlsx: 'Таблица Excel',
  ppt: 'Презентация', pptx: 'Презентация', txt: 'Текстовый файл', md: 'Markdown', rtf: 'Файл RTF',
  js: 'JavaScript', ts: 'TypeScript', jsx: 'React JSX', tsx: 'React TSX',
  py: 'Python', rs: 'Rust', go: 'Go', java: 'Java', c: 'Исходный C', cpp: 'Исходный C++', cs: 'C#',
  html: 'HTML', css: 'CSS', scss: 'SCSS', json: 'JSON', xml: 'XML', yaml: 'YAML', yml: 'YAML', toml: 'TOML',
  ini: 'Конфигурация',
  zip: 'Архив ZIP', rar: 'Архив RAR', '7z': 'Архив 7z', tar: 'Архив TAR', gz: 'Архив GZ',
  exe: 'Приложение', msi: 'Установщик', bat: 'Пакетный файл', cmd: 'Командный файл',
  sh: 'Скрипт Shell', ps1: 'PowerShell', ttf: 'Шрифт TrueType', otf: 'Шрифт OpenType',
  db: 'База данных', sqlite: 'SQLite', sql: 'SQL', dll: 'Библиотека DLL', sys: 'Системный файл',
  iso: 'Образ диска', img: 'Образ диска',
};

/** The type text of a file with this extension ("Файл ABC" for unknown ones, "Файл" for none). */
export function describeFileType(extension: string): string {
  if (!extension) return 'Файл';
  const lower = extension.toLowerCase();
  return Object.hasOwn(DESCRIPTIONS, lower) ? DESCRIPTIONS[lower] : `Файл ${extension.toUpperCase()}`;
}

function kindTest(extensions: string): (extension: string | null | undefined) => boolean {
  const known = new Set(extensions.split(' '));
  return (extension) => !!extension && known.has(extension.toLowerCase());
}

export const isImageExtension = kindTest('jpg jpeg png gif svg webp bmp ico tiff');
export const isTextExtension = kindTest(
  'txt md json xml yaml yml toml ini cfg conf js ts jsx tsx py rs go java c cpp h cs rb php swift kt dart vue svelte ' +
    'html htm css scss sass less sh bat cmd ps1 sql rtf log csv',
);
export const isPdfExtension = kindTest('pdf');
export const isVideoExtension = kindTest('mp4 avi mkv mov wmv flv webm');
