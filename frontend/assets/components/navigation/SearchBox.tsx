import { Search, X } from 'lucide-react';

interface SearchBoxProps {
  text: string;
  placeholder: string;
  showClear: boolean;
  /** No folder to search in (the settings page). */
  disabled?: boolean;
  onText(text: string): void;
  onSubmit(): void;
  onClear(): void;
}

/** The search field; only Enter searches, typing alone never does. */
export function SearchBox({ text, placeholder, showClear, disabled, onText, onSubmit, onClear }: SearchBoxProps) {
  return (
    <form
      className="search-box"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <Search size={14} />
      <input value={text} placeholder={placeholder} disabled={disabled} onChange={(event) => onText(event.target.value)} />
      {showClear && !disabled && <X size={14} data-testid="search-clear" onClick={onClear} />}
    </form>
  );
}
