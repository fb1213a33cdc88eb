// The folder's three faces, asked for as soon as the page's head is read,
// where @font-face rules would ask for them only once the sheet had come, a
// round trip later. The sheet's rules for the same files are for a page
// without script only (its notice in the page's 黑体). ready.js waits for
// these (window.jiajianFaces); opened from a disk, where the page cannot
// run, they draw the words that say so.
'use strict';

window.jiajianFaces = Promise.all(JSON.parse(document.currentScript.dataset.faces).map(([family, url, descriptors]) => {
  const face = new FontFace(family, 'url("' + url + '") format("woff2")', descriptors);
  document.fonts.add(face);
  return face.load();
}));
