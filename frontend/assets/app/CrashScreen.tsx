import { Component, type ErrorInfo, type ReactNode } from 'react';
import { drawingCrashMessage, logJsError } from '../store/errorLog';

interface CrashState {
  crashed: boolean;
  message: string;
}

/** Replaces the page by a card with a reload button when drawing any part of it fails. */
export class CrashScreen extends Component<{ children: ReactNode }, CrashState> {
  state: CrashState = { crashed: false, message: '' };

  static getDerivedStateFromError(error: unknown): CrashState {
    const message = error instanceof Error ? error.message : String(error);
    return { crashed: true, message };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    logJsError(drawingCrashMessage(error, info.componentStack));
  }

  render() {
    if (!this.state.crashed) return this.props.children;
    return (
      <div className="crash-screen" data-testid="crash-screen">
        <div className="crash-card">
          <div className="crash-title">Что-то пошло не так</div>
          <div className="crash-msg">{this.state.message}</div>
          <div className="crash-hint">Ошибка записана в лог. Попробуйте перезапустить.</div>
          <button type="button" className="dialog-btn primary" onClick={() => window.location.reload()}>
            Перезагрузить
          </button>
        </div>
      </div>
    );
  }
}
