import { useTranslator, type TranslationKey } from '../../i18n';
import { shownText } from '../../lib/nameText';
import { useAppStore, type ToastKind } from '../../store';
import { selectToast, selectToastKind } from '../../store/configSlice';

const LABELS: Record<ToastKind, TranslationKey> = {
  copied: 'toast.copied',
  saved: 'toast.saved',
  failure: 'toast.failed',
  leftOut: 'toast.leftOut',
};

/** The short notice: a path that was copied, where a download was saved, why an action failed, or
 * what it left out. */
export function Toast() {
  const t = useTranslator();
  const toast = useAppStore(selectToast);
  const kind = useAppStore(selectToastKind);
  const failure = kind === 'failure' || kind === 'leftOut';
  if (!toast) return null;
  return (
    <div className={failure ? 'toast failure' : 'toast'} data-testid="toast" role={failure ? 'alert' : undefined}>
      <span className="toast-label">{t(LABELS[kind])}</span>
      <span className="toast-path">{shownText(toast)}</span>
    </div>
  );
}
