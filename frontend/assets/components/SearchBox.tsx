import { Search, X } from 'lucide-react';

interface SearchBoxProps {
  text: string;
  placeholder: string;
  showClear: boolean;
  onText(text: string): void;
  onSubmit(): void;
  onClear(): void;
}

/** The search field; only Enter searches, typing alone never does. */
export function SearchBox({ text, placeholder, showClear, onText, onSubmit, onClear }: SearchBoxProps) {
  return (
    <form
      className="search-box"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <Search size={14} />
      <input value={text} placeholder={placeholder} onChange={(event) => onText(event.target.value)} />
      {showClear && <X size={14} data-testid="search-clear" onClick={onClear} />}
    </form>
  );
}
