// Where the "main" window asks the back end to send the error log when reports are on.
// A build may point it elsewhere (a test server, say) through VITE_REPORT_ENDPOINT.
export const REPORT_ENDPOINT: string =
  (import.meta.env.VITE_REPORT_ENDPOINT as string | undefined) ?? 'https://reports.velmora-labs.com/report';
