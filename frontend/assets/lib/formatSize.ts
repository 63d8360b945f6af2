// Byte counts as the page shows them; the unit letters are Russian in every language.

const UNITS = ['Б', 'КБ', 'МБ', 'ГБ', 'ТБ'];

/** "0 Б", "1023 Б", "1.5 КБ", "1024.0 КБ", "1.0 ГБ"; beyond terabytes stays in terabytes. */
export function formatSize(bytes: number): string {
  if (!(bytes > 0)) return `0 ${UNITS[0]}`;
  const power = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  if (power <= 0) return `${Math.round(bytes)} ${UNITS[0]}`;
  const scaled = bytes / 1024 ** power;
  return `${(Math.round(scaled * 10) / 10).toFixed(1)} ${UNITS[power]}`;
}
