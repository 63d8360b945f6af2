import { useTranslator } from '../../i18n';
import { DateField } from './DateField';
import { SIZE_UNITS, TYPE_GROUPS, type FilterFields } from './navLogic';

interface SearchFilterPanelProps {
  fields: FilterFields;
  onChange(fields: FilterFields): void;
  onApply(): void;
  onClear(): void;
}

function SizeField({ label, value, unit, onValue, onUnit }: {
  label: string;
  value: string;
  unit: string;
  onValue(text: string): void;
  onUnit(unit: string): void;
}) {
  return (
    <div className="search-filter-row">
      <span className="search-filter-hint">{label}</span>
      <input className="search-filter-input" type="number" min={0} step="any" value={value} onChange={(e) => onValue(e.target.value)} />
      <select className="search-filter-select" value={unit} onChange={(e) => onUnit(e.target.value)}>
        {Object.keys(SIZE_UNITS).map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
    </div>
  );
}

/** The search's size, date and type filters under the navigation bar. */
export function SearchFilterPanel({ fields, onChange, onApply, onClear }: SearchFilterPanelProps) {
  const t = useTranslator();
  const set = (change: Partial<FilterFields>) => onChange({ ...fields, ...change });
  const toggleGroup = (key: string) =>
    set({ groups: fields.groups.includes(key) ? fields.groups.filter((g) => g !== key) : [...fields.groups, key] });
  return (
    <div className="search-filters-panel">
      <div className="search-filter-group">
        <span className="search-filter-label">{t('search.size')}</span>
        <SizeField label={t('search.sizeFrom')} value={fields.minSize} unit={fields.minUnit} onValue={(minSize) => set({ minSize })} onUnit={(minUnit) => set({ minUnit })} />
        <SizeField label={t('search.sizeTo')} value={fields.maxSize} unit={fields.maxUnit} onValue={(maxSize) => set({ maxSize })} onUnit={(maxUnit) => set({ maxUnit })} />
      </div>
      <div className="search-filter-group">
        <span className="search-filter-label">{t('search.date')}</span>
        <div className="search-filter-row">
          <span className="search-filter-hint">{t('search.dateFrom')}</span>
          <DateField value={fields.dateFrom} onChange={(dateFrom) => set({ dateFrom })} />
        </div>
        <div className="search-filter-row">
          <span className="search-filter-hint">{t('search.dateTo')}</span>
          <DateField value={fields.dateTo} onChange={(dateTo) => set({ dateTo })} />
        </div>
      </div>
      <div className="search-filter-group">
        <span className="search-filter-label">{t('search.fileTypes')}</span>
        <div className="search-filter-chips">
          {TYPE_GROUPS.map((group) => (
            <button
              type="button"
              key={group.key}
              className={fields.groups.includes(group.key) ? 'search-filter-chip active' : 'search-filter-chip'}
              onClick={() => toggleGroup(group.key)}
            >
              {t(group.label)}
            </button>
          ))}
        </div>
        <input className="search-filter-ext" placeholder="ext1, ext2..." value={fields.extensions} onChange={(e) => set({ extensions: e.target.value })} />
      </div>
      <div className="search-filter-actions">
        <button type="button" className="search-filter-btn" onClick={onClear}>
          {t('search.clear')}
        </button>
        <button type="button" className="search-filter-btn-primary" onClick={onApply}>
          {t('search.apply')}
        </button>
      </div>
    </div>
  );
}
