import { useEffect, useRef, useState } from 'react';
import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { EXTENSION_CHOICES, extensionOptionText, fileName, nameRefusal, splitName, startName, type DialogKind } from '../toolbar/toolbarLogic';

interface CreateDialogProps {
  kind: DialogKind;
  defaultName?: string;
  onClose(): void;
}

/** Asks for the name of a new folder, or of a new file with its extension. */
export function CreateDialog({ kind, defaultName, onClose }: CreateDialogProps) {
  const t = useTranslator();
  const start = startName(kind, defaultName, t);
  const startSplit = splitName(start);
  const [name, setName] = useState(kind === 'folder' ? start : startSplit.base);
  const [extension, setExtension] = useState(kind === 'folder' ? '' : (startSplit.extension ?? ''));
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  const result = kind === 'folder' ? name.trim() : fileName(name, extension);
  const refused = nameRefusal(kind === 'folder' ? name : result) !== null || name.trim() === '';

  const submit = () => {
    if (refused) return;
    const store = useAppStore.getState();
    if (kind === 'folder') void store.createNewFolder(result);
    else void store.createNewFile(result);
    onClose();
  };

  const takeTypedExtension = () => {
    const typed = splitName(name.trim());
    if (typed.extension === null) return;
    setName(typed.base);
    setExtension(typed.extension);
  };

  const known = EXTENSION_CHOICES.some((choice) => choice.extension === extension);
  return (
    <div className="dialog-overlay" onClick={onClose}>
      <form
        className="dialog"
        onClick={(event) => event.stopPropagation()}
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <div className="dialog-title">{t(kind === 'folder' ? 'ctx.newFolder' : 'ctx.newFile')}</div>
        <div className="create-name-row">
          <input
            ref={field}
            className="dialog-input"
            placeholder={t('create.name')}
            value={name}
            onChange={(event) => setName(event.target.value)}
            onBlur={kind === 'file' ? takeTypedExtension : undefined}
          />
          {kind === 'file' && (
            <select className="create-ext-select" value={extension} onChange={(event) => setExtension(event.target.value)}>
              {!known && <option value={extension}>.{extension}</option>}
              {EXTENSION_CHOICES.map((choice) => (
                <option key={choice.extension} value={choice.extension}>
                  {extensionOptionText(choice, t)}
                </option>
              ))}
            </select>
          )}
        </div>
        {kind === 'file' && <div className="create-preview">{result}</div>}
        <div className="dialog-actions">
          <button type="button" className="dialog-btn secondary" onClick={onClose}>
            {t('create.cancel')}
          </button>
          <button type="submit" className="dialog-btn primary" disabled={refused}>
            {t('create.create')}
          </button>
        </div>
      </form>
    </div>
  );
}
