import { useTranslator } from '../../i18n';
import { useEscapeFirst } from '../shared/useEscapeFirst';

export interface ConfirmRequest {
  x: number;
  y: number;
  message: string;
  onYes(): void;
}

/** A small question with Cancel and Yes, near the point it was asked for. */
export function ConfirmPopup({ request, onClose }: { request: ConfirmRequest; onClose(): void }) {
  const t = useTranslator();
  useEscapeFirst(onClose);
  const left = Math.min(request.x, window.innerWidth - 300);
  return (
    <div
      className="confirm-popup"
      style={{ left, top: request.y + 5 }}
      onClick={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
    >
      <div className="confirm-popup-message">{request.message}</div>
      <div className="confirm-popup-actions">
        <button type="button" className="dialog-btn secondary" onClick={onClose}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          className="dialog-btn primary"
          onClick={() => {
            request.onYes();
            onClose();
          }}
        >
          {t('common.yes')}
        </button>
      </div>
    </div>
  );
}
