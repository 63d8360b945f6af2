import { translateKey } from '../../i18n';
import { useAppStore } from '../../store';

/** The short notice: a path that was copied, or why an action failed. */
export function Toast() {
  const t = translateKey();
  const toast = useAppStore((state) => state.toast);
  const failure = useAppStore((state) => state.toastKind === 'failure');
  if (!toast) return null;
  return (
    <div className={failure ? 'toast failure' : 'toast'} data-testid="toast" role={failure ? 'alert' : undefined}>
      <span className="toast-label">{t(failure ? 'toast.failed' : 'toast.copied')}</span>
      <span className="toast-path">{toast}</span>
    </div>
  );
}
