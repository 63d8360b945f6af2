// The texts of a file's times that entry records carry, made from whole seconds since 1970 in
// local time, as the back end's own formatter makes them: "dd.mm.yyyy HH:MM" to show and
// "YYYY-MM-DD HH:MM:SS" to sort by. A listing formats many times at once, so the local offset
// is asked of the clock once per quarter hour, not per time.

const QUARTER_HOUR = 15 * 60;

function pad(value: number, width: number): string {
  const digits = String(Math.abs(value)).padStart(width, '0');
  return value < 0 ? `-${digits}` : digits;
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

interface LocalFields {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

function displayText(t: LocalFields): string {
  return `${pad(t.day, 2)}.${pad(t.month, 2)}.${pad(t.year, 4)} ${pad(t.hour, 2)}:${pad(t.minute, 2)}`;
}

function sortText(t: LocalFields): string {
  return `${pad(t.year, 4)}-${pad(t.month, 2)}-${pad(t.day, 2)} ${pad(t.hour, 2)}:${pad(t.minute, 2)}:${pad(t.second, 2)}`;
}

/** The proleptic Gregorian date of a day count since 1970-01-01. */
function civilFromDays(days: number): { year: number; month: number; day: number } {
  const shifted = days + 719468;
  const era = Math.floor(shifted / 146097);
  const dayOfEra = shifted - era * 146097;
  const yearOfEra = Math.floor((dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36524) - Math.floor(dayOfEra / 146096)) / 365);
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const monthIndex = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * monthIndex + 2) / 5) + 1;
  const month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

/** Formats the times of one batch; make a new one when the time zone may have changed. */
export class FileTimes {
  private cachedQuarter = Number.NaN;
  private cachedOffset = 0;

  private local(seconds: number): LocalFields {
    const quarter = Math.floor(seconds / QUARTER_HOUR);
    let offset: number;
    if (quarter === this.cachedQuarter) {
      offset = this.cachedOffset;
    } else {
      const start = quarter * QUARTER_HOUR;
      const atStart = offsetAt(start);
      if (atStart === offsetAt(start + QUARTER_HOUR - 1)) {
        this.cachedQuarter = quarter;
        this.cachedOffset = offset = atStart;
      } else {
        offset = offsetAt(seconds); // the offset changes inside this quarter hour
      }
    }
    const local = seconds + offset;
    const days = Math.floor(local / 86400);
    const ofDay = local - days * 86400;
    return {
      ...civilFromDays(days),
      hour: Math.floor(ofDay / 3600),
      minute: Math.floor((ofDay % 3600) / 60),
      second: ofDay % 60,
    };
  }

  /** "dd.mm.yyyy HH:MM" */
  display(seconds: number): string {
    return displayText(this.local(seconds));
  }

  /** "YYYY-MM-DD HH:MM:SS" */
  sort(seconds: number): string {
    return sortText(this.local(seconds));
  }

  /** Both texts of one time. */
  both(seconds: number): [display: string, sort: string] {
    const t = this.local(seconds);
    return [displayText(t), sortText(t)];
  }
}
