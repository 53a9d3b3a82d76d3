// The package under test: the installed tarball when scripts/web-test.sh
// names it ($ZEMSNAP_PACKAGE), else the package folder of the source tree.
export const packageEntry =
  process.env.ZEMSNAP_PACKAGE ?? new URL('../../package/index.js', import.meta.url).pathname;

export const zemsnap = await import(packageEntry);
