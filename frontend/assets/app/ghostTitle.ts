/**
 * The drag ghost's title for its URL fragment: the fragment without "#", URI-component
 * decoded; "Tab" when there is none; "" when the fragment cannot be decoded.
 */
export function ghostTitle(hash: string): string {
  const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
  if (fragment === '') return 'Tab';
  try {
    return decodeURIComponent(fragment);
  } catch {
    return '';
  }
}
