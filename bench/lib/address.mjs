// Going to a folder as the user does: the address typed into the address field, then Enter.
const { KEYS, pressKeys, waitForElement } = await import('../../e2e/lib/page.mjs');

/** Types `folder` into the address field, runs the page script `arm` with `args`, presses Enter. */
export async function enterAddress(app, folder, arm, args) {
  // The field of the last navigation may still be closing.
  const breadcrumb = await waitForElement(app, '.breadcrumb');
  await app.session.call('POST', `/element/${breadcrumb}/click`, {});
  const field = await waitForElement(app, '.breadcrumb-edit-input');
  // The field holds the current folder, selected: typing replaces it.
  await app.session.call('POST', `/element/${field}/value`, { text: folder });
  await app.session.execute(arm, args);
  await pressKeys(app, KEYS.Enter);
}
