/** The page's own tooltip on a control (the `data-tip` box), which also names the control for assistive tools. */
export function tooltip(text: string | undefined) {
  return { 'data-tip': text, 'aria-label': text };
}
