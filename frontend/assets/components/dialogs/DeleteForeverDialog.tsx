import { useTranslator } from '../../i18n';
import { useAppStore } from '../../store';
import { selectSelectedCount } from '../../store/selectionSlice';
import { DialogFrame } from './DialogFrame';

/** The question before items are deleted for good, bypassing the Recycle Bin. */
export function DeleteForeverDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslator();
  const count = useAppStore(selectSelectedCount);
  if (count === 0) return null;
  return (
    <DialogFrame onDismiss={onClose} testId="delete-forever-dialog">
      <div className="dialog-title">{t('fileop.deleteForever')}</div>
      <div className="conflict-hint">{`${count} ${t('common.items')} — ${t('fileop.deleteForeverDesc')}`}</div>
      <div className="dialog-actions">
        <button type="button" className="dialog-btn secondary" autoFocus onClick={onClose}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          className="dialog-btn danger"
          onClick={() => {
            void useAppStore.getState().deleteSelected(false);
            onClose();
          }}
        >
          {t('fileop.delete')}
        </button>
      </div>
    </DialogFrame>
  );
}
