// The version the page shows and compares with the update manifests; the back end keeps its own.
export const PAGE_VERSION = '1.10.22-beta.8';
