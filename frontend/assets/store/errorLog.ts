// The program's error log as the page uses it: the texts it writes there, where the log is,
// its folder opened and the log cleared; the mark of a clean exit, the check of the last run's,
// and the sending of the reports.
import { call } from '../backend';

export const MAX_LOG_MESSAGE = 4000;

/** Sends one message to the error log, cut to its allowed length; a failure is dropped. */
export function logJsError(message: string): void {
  call('log_js_error', { message: message.slice(0, MAX_LOG_MESSAGE) }).catch(() => undefined);
}

/** The log file's path; null when the program has no data folder. */
export function errorLogPath(): Promise<string | null> {
  return call('get_log_path');
}

/** Shows the folder of the log in the desktop's file manager. */
export function openLogsFolder(): Promise<null> {
  return call('open_logs_folder');
}

export function clearLogs(): Promise<null> {
  return call('clear_logs');
}

/** Marks this run as ended on purpose; a failure is dropped, as the page is going away. */
export function markCleanExit(): void {
  call('mark_clean_exit').catch(() => undefined);
}

/** Whether the last run ended without marking a clean exit. */
export function checkUncleanExit(): Promise<boolean> {
  return call('check_unclean_exit');
}

/** Sends the log's new entries to the report server at `endpoint`; answers how many were sent. */
export function sendErrorReports(endpoint: string): Promise<number> {
  return call('send_error_reports', { endpoint });
}

/** A script error: message, stack, and where it happened. */
export function scriptErrorMessage(event: Pick<ErrorEvent, 'message' | 'error' | 'filename' | 'lineno'>): string {
  const error = event.error as { message?: unknown; stack?: unknown } | null | undefined;
  const message = typeof error?.message === 'string' ? error.message : event.message;
  const stack = typeof error?.stack === 'string' ? error.stack : '';
  return `${message}\n${stack} [${event.filename}:${event.lineno}]`;
}

/** A promise rejected with nobody to handle it. */
export function rejectionMessage(reason: unknown): string {
  const stack = (reason as { stack?: unknown } | null)?.stack;
  return `Unhandled rejection: ${typeof stack === 'string' && stack ? stack : String(reason)}`;
}

/** A failure while drawing the interface, with the components it happened in. */
export function drawingCrashMessage(error: unknown, componentStack: string | null | undefined): string {
  const failure = error as { message?: unknown; stack?: unknown } | null;
  const message = typeof failure?.message === 'string' ? failure.message : String(error);
  const stack = typeof failure?.stack === 'string' ? failure.stack : '';
  return `Render crash: ${message}\n${stack}\n${componentStack ?? ''}`;
}
