import { CalendarDays, ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useAppStore } from '../../store';
import { selectLanguage } from '../../store/configSlice';
import { dateText, isCalendarDate, monthWeeks, typedDate, weekdayNames } from './dateText';

interface DateFieldProps {
  value: string;
  onChange(value: string): void;
}

/**
 * A date typed as year-month-day, or picked from a month of our own: the web view's own date
 * input ate the next click with its pop-up, ignored typed digits and showed today when empty.
 */
export function DateField({ value, onChange }: DateFieldProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const close = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', close);
    return () => document.removeEventListener('mousedown', close);
  }, [open]);
  const invalid = value !== '' && !isCalendarDate(value);
  return (
    <div className="search-filter-date-box" ref={box}>
      <input
        className={invalid ? 'search-filter-input search-filter-date invalid' : 'search-filter-input search-filter-date'}
        type="text"
        inputMode="numeric"
        placeholder="YYYY-MM-DD"
        maxLength={10}
        aria-invalid={invalid}
        value={value}
        onChange={(e) => onChange(typedDate(e.target.value))}
      />
      <button type="button" className="search-filter-date-pick" tabIndex={-1} onClick={() => setOpen(!open)}>
        <CalendarDays size={14} />
      </button>
      {open && (
        <MonthPicker
          picked={isCalendarDate(value) ? value : null}
          onPick={(picked) => {
            onChange(picked);
            setOpen(false);
          }}
        />
      )}
    </div>
  );
}

function MonthPicker({ picked, onPick }: { picked: string | null; onPick(value: string): void }) {
  const language = useAppStore(selectLanguage);
  const start = picked ? picked.split('-').map(Number) : [new Date().getFullYear(), new Date().getMonth() + 1];
  const [shown, setShown] = useState({ year: start[0], month: start[1] });
  const step = (by: number) => {
    const index = shown.year * 12 + shown.month - 1 + by;
    setShown({ year: Math.floor(index / 12), month: (index % 12) + 1 });
  };
  const title = new Intl.DateTimeFormat(language, { month: 'long', year: 'numeric', timeZone: 'UTC' }).format(
    new Date(Date.UTC(shown.year, shown.month - 1, 1)),
  );
  return (
    <div className="search-filter-calendar" role="dialog">
      <div className="search-filter-calendar-head">
        <button type="button" onClick={() => step(-1)}>
          <ChevronLeft size={14} />
        </button>
        <span>{title}</span>
        <button type="button" onClick={() => step(1)}>
          <ChevronRight size={14} />
        </button>
      </div>
      <table>
        <thead>
          <tr>
            {weekdayNames(language).map((name, column) => (
              <th key={column} scope="col">
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(shown.year, shown.month).map((week, row) => (
            <tr key={row}>
              {week.map((day, column) => {
                if (day === null) return <td key={column} />;
                const text = dateText(shown.year, shown.month, day);
                return (
                  <td key={column}>
                    <button type="button" data-date={text} className={text === picked ? 'picked' : undefined} onClick={() => onPick(text)}>
                      {day}
                    </button>
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
