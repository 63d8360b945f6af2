import { translateKey } from '../i18n';
import { useAppStore } from '../store';

/** The short notice after a path was copied. */
export function Toast() {
  const t = translateKey();
  const toast = useAppStore((state) => state.toast);
  if (!toast) return null;
  return (
    <div className="toast" data-testid="toast">
      <span className="toast-label">{t('toast.copied')}</span>
      <span className="toast-path">{toast}</span>
    </div>
  );
}
