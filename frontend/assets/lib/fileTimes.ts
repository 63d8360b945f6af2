// The texts of a file's times that entry records carry, made from whole seconds since 1970 in
// local time, as the back end's own formatter makes them: "dd.mm.yyyy HH:MM" to show and
// "YYYY-MM-DD HH:MM:SS" to sort by. A listing formats many times at once, so the local offset
// is asked of the clock once per quarter hour, not per time.

const QUARTER_HOUR = 15 * 60;

/** "00" to "99". */
const TWO_DIGITS = Array.from({ length: 100 }, (_, n) => String(n).padStart(2, '0'));

function yearText(year: number): string {
  const digits = String(Math.abs(year)).padStart(4, '0');
  return year < 0 ? `-${digits}` : digits;
}

/**
 * The local offset from UTC, in seconds, at `seconds`: the local fields read back as if UTC
 * (the clock's own offset is in whole minutes, and old local mean times are not); none where
 * the clock has no answer.
 */
function offsetAt(seconds: number): number {
  const at = new Date(seconds * 1000);
  const local = new Date(0); // set field by field: Date.UTC would read years 0-99 as 1900-1999
  local.setUTCFullYear(at.getFullYear(), at.getMonth(), at.getDate());
  local.setUTCHours(at.getHours(), at.getMinutes(), at.getSeconds());
  const offset = local.getTime() / 1000 - seconds;
  return Number.isFinite(offset) ? offset : 0;
}

/** The proleptic Gregorian date of a day count since 1970-01-01, as [year, month, day]. */
function civilFromDays(days: number): [number, number, number] {
  const shifted = days + 719468;
  const era = Math.floor(shifted / 146097);
  const dayOfEra = shifted - era * 146097;
  const yearOfEra = Math.floor((dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36524) - Math.floor(dayOfEra / 146096)) / 365);
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const monthIndex = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * monthIndex + 2) / 5) + 1;
  const month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return [yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day];
}

/**
 * Formats the times of one batch; make a new one when the time zone may have changed. The texts
 * of the last local minute are kept, as the times of one folder often fall together: keep one
 * for each kind of time (modified, created), so that they do not take turns at it.
 */
export class FileTimes {
  private cachedQuarter = Number.NaN;
  private cachedOffset = 0;
  private cachedMinute = Number.NaN;
  private minuteDisplay = '';
  private minuteSort = '';

  /** Seconds since 1970 in local time, with the offset in force at `seconds`. */
  private local(seconds: number): number {
    const quarter = Math.floor(seconds / QUARTER_HOUR);
    if (quarter === this.cachedQuarter) return seconds + this.cachedOffset;
    const start = quarter * QUARTER_HOUR;
    const atStart = offsetAt(start);
    if (atStart !== offsetAt(start + QUARTER_HOUR - 1)) return seconds + offsetAt(seconds); // the offset changes inside it
    this.cachedQuarter = quarter;
    this.cachedOffset = atStart;
    return seconds + atStart;
  }

  /** Makes the texts of the local minute `minute` (minutes since 1970) the kept ones. */
  private keepMinute(minute: number): void {
    if (minute === this.cachedMinute) return;
    const days = Math.floor(minute / 1440);
    const ofDay = minute - days * 1440;
    const [year, month, day] = civilFromDays(days);
    const time = `${TWO_DIGITS[Math.floor(ofDay / 60)]}:${TWO_DIGITS[ofDay % 60]}`;
    const yearDigits = yearText(year);
    this.cachedMinute = minute;
    this.minuteDisplay = `${TWO_DIGITS[day]}.${TWO_DIGITS[month]}.${yearDigits} ${time}`;
    this.minuteSort = `${yearDigits}-${TWO_DIGITS[month]}-${TWO_DIGITS[day]} ${time}:`;
  }

  /** "dd.mm.yyyy HH:MM" */
  display(seconds: number): string {
    this.keepMinute(Math.floor(this.local(seconds) / 60));
    return this.minuteDisplay;
  }

  /** "YYYY-MM-DD HH:MM:SS" */
  sort(seconds: number): string {
    const local = this.local(seconds);
    const minute = Math.floor(local / 60);
    this.keepMinute(minute);
    return this.minuteSort + TWO_DIGITS[local - minute * 60];
  }
}
