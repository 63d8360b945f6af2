import { Fragment, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslator } from '../../i18n';
import { copyTextToClipboard } from '../../store/shellApi';
import { useAppStore } from '../../store';
import { addressKey, breadcrumbOf } from './navLogic';

/** The active tab's folder as crumbs; a click on free space turns it into an address field. */
export function Breadcrumb({ path, title }: { path: string; title: string }) {
  const t = useTranslator();
  const [editing, setEditing] = useState<string | null>(null);
  // Why the typed path was refused; it stays beside the text until that is changed or left.
  const [refusal, setRefusal] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const crumbs = breadcrumbOf(path, t('cloud.googleDrive'), title);

  // Selected once, when the field appears; typing must not select again.
  const isEditing = editing !== null;
  useEffect(() => {
    if (!isEditing) return;
    field.current?.focus();
    field.current?.select();
  }, [isEditing]);

  const leave = () => {
    setEditing(null);
    setRefusal(null);
  };

  const edit = (text: string) => {
    setEditing(text);
    setRefusal(null);
  };

  const go = async (typed: string) => {
    const target = typed.trim();
    if (!target) {
      leave();
      return;
    }
    // The text stays in the field while the folder is read; a refused one comes back with its reason.
    const refused = await useAppStore.getState().goToTypedPath(target);
    if (refused === null) leave();
    else {
      setEditing(typed);
      setRefusal(refused);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    if (event.key === 'Escape') {
      leave();
      return;
    }
    const action = addressKey(event);
    if (action === 'selectAll') {
      event.preventDefault();
      input.select();
      return;
    }
    if (action === null) return;
    const start = input.selectionStart ?? 0;
    const end = input.selectionEnd ?? 0;
    const text = start === end ? input.value : input.value.slice(start, end);
    if (text === '') return;
    event.preventDefault();
    copyTextToClipboard(text).catch(() => undefined);
    useAppStore.getState().showToast(text);
    if (action === 'cut' && start !== end) edit(input.value.slice(0, start) + input.value.slice(end));
  };

  if (editing !== null) {
    return (
      <form
        className={refusal === null ? 'breadcrumb-edit-form' : 'breadcrumb-edit-form refused'}
        onSubmit={(event) => {
          event.preventDefault();
          void go(editing);
        }}
      >
        <input
          ref={field}
          className="breadcrumb-edit-input"
          value={editing}
          aria-invalid={refusal !== null}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={leave}
        />
        {refusal !== null && (
          <div className="breadcrumb-edit-refusal" role="alert" data-testid="address-refusal">
            {refusal}
          </div>
        )}
      </form>
    );
  }
  return (
    <div className="breadcrumb" data-testid="breadcrumb" onClick={() => setEditing(path)}>
      <div className="breadcrumb-trail">
        {crumbs.map((crumb, i) => (
          <Fragment key={crumb.path}>
            {i > 0 && <span className="breadcrumb-separator">›</span>}
            <span
              className="breadcrumb-item"
              onClick={(event) => {
                event.stopPropagation();
                void useAppStore.getState().navigateTo(crumb.path);
              }}
            >
              {crumb.name}
            </span>
          </Fragment>
        ))}
      </div>
    </div>
  );
}
