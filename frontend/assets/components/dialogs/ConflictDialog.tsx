import { useTranslator } from '../../i18n';
import { shownText } from '../../lib/nameText';
import { useAppStore, type ConflictAnswer } from '../../store';
import { selectConflictQuestion } from '../../store/fileOpsSlice';
import { DialogFrame } from './DialogFrame';

const NAMES_SHOWN = 3;

/** Asks what to do with names that already exist in the destination of a copy or move. */
export function ConflictDialog() {
  const t = useTranslator();
  const question = useAppStore(selectConflictQuestion);
  if (!question) return null;

  const answer = (choice: ConflictAnswer | null) => question.resolve(choice);
  const hidden = question.names.length - NAMES_SHOWN;
  return (
    <DialogFrame onDismiss={() => answer(null)} testId="conflict-dialog">
      <div className="dialog-title">{t('fileop.conflictTitle')}</div>
      <div className="conflict-list">
        {question.names.slice(0, NAMES_SHOWN).map((name, index) => (
          <div key={`${index}:${name}`} className="conflict-name">
            {shownText(name)}
          </div>
        ))}
        {hidden > 0 && <div className="conflict-name secondary">{`${t('fileop.andMore')} ${hidden}`}</div>}
        <div className="conflict-hint">{t('fileop.alreadyExists')}</div>
      </div>
      <div className="dialog-actions">
        <button type="button" className="dialog-btn secondary" onClick={() => answer(null)}>
          {t('common.cancel')}
        </button>
        <button type="button" className="dialog-btn secondary" onClick={() => answer('rename')}>
          {t('fileop.keepBoth')}
        </button>
        <button type="button" className="dialog-btn secondary" onClick={() => answer('skip')}>
          {t('fileop.skip')}
        </button>
        <button type="button" className="dialog-btn primary" autoFocus onClick={() => answer('overwrite')}>
          {t('fileop.replace')}
        </button>
      </div>
    </DialogFrame>
  );
}
