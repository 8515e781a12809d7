// The browser's side of the web host's text: a canvas measures pieces of lines and draws each
// cluster of a line (a character, or a ligature's letters drawn at once so the canvas draws the
// ligature's glyph, as the module cuts the line) at the whole-pixel place the module gives, in one
// of the shipped faces, named by its own CSS family so the browser never picks a face by weight or
// style; the module keeps what was measured and says where lines go, so a line it has seen costs no
// call here and a line drawn costs one. Setting a context's font or fill colour makes the browser
// parse a string, so on a context only the module draws on (clbOwn: those it made, and the one it
// measures on) the last ones set are kept on the context (clbFont, clbFill, which clips save and
// restore with the context's state) and set again only when others are wanted; on a page's own
// context, which the page may set too, they are set every time. clbLoadFonts hands each font file
// to the module once (the module keeps what it reads of it) and waits until the canvas can draw in
// the face.
mergeInto(LibraryManager.library, {
  $clbText: {
    measuring: undefined,  // the 2D context lines are measured on, made at the first measure
    families: [],          // CSS family of each face, read from the module once

    // A 2D context to measure on: a canvas of the page's, or one off screen; null where there is
    // none (Node), and then every line measures as nothing.
    measurer: function() {
      if (clbText.measuring === undefined) {
        clbText.measuring = null;
        if (typeof document !== 'undefined') {
          clbText.measuring = document.createElement('canvas').getContext('2d');
        } else if (typeof OffscreenCanvas !== 'undefined') {
          clbText.measuring = new OffscreenCanvas(1, 1).getContext('2d');
        }
        if (clbText.measuring) clbText.measuring.clbOwn = true;
      }
      return clbText.measuring;
    },

    // The CSS font of a face at a size, the last one kept, since lines come in runs of one font.
    lastFace: -1,
    lastPx: 0,
    lastFont: '',
    font: function(face, px) {
      if (face === clbText.lastFace && px === clbText.lastPx) return clbText.lastFont;
      if (clbText.families[face] === undefined) {
        clbText.families[face] = UTF8ToString(_clb_web_face_family(face));
      }
      clbText.lastFace = face;
      clbText.lastPx = px;
      clbText.lastFont = px + 'px "' + clbText.families[face] + '"';
      return clbText.lastFont;
    },

    // Sets the context's font and the way it lays a string, unless that font is already set.
    useFont: function(context, font) {
      if (context.clbOwn && context.clbFont === font) return;
      context.font = font;
      context.textBaseline = 'alphabetic';
      context.textAlign = 'left';
      context.direction = 'ltr';
      context.clbFont = font;
    },

    colour: function(rgb) {
      return 'rgb(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ')';
    },

    // Sets the context's fill colour (0xRRGGBB), unless it is already set; canvas.js fills with
    // it too.
    useFill: function(context, rgb) {
      if (context.clbOwn && context.clbFill === rgb) return;
      context.fillStyle = clbText.colour(rgb);
      context.clbFill = rgb;
    },

    // The context's state saved and restored with what is kept of it (clbFont and clbFill), as
    // canvas.js's clips save and restore it.
    save: function(context) {
      context.save();
      (context.clbSaved || (context.clbSaved = [])).push(context.clbFont, context.clbFill);
    },
    restore: function(context) {
      context.restore();
      if (!context.clbSaved || !context.clbSaved.length) return;
      context.clbFill = context.clbSaved.pop();
      context.clbFont = context.clbSaved.pop();
    },

    // Reads one face's file, hands it to the module and makes sure the canvas can draw in it:
    // the family fonts.css declares, or, on a page without fonts.css, a face made from the bytes.
    loadFace: function(folder, face) {
      var file = UTF8ToString(_clb_web_face_file(face));
      var family = UTF8ToString(_clb_web_face_family(face));
      return fetch(folder + file).then(function(response) {
        if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function(bytes) {
        var data = new Uint8Array(bytes);
        HEAPU8.set(data, _clb_web_face_buffer(data.length));
        var fault = _clb_web_add_face(face);
        if (fault) throw new Error(file + ': ' + UTF8ToString(fault));
        if (typeof document === 'undefined' || !document.fonts) return;
        return document.fonts.load('16px "' + family + '"').then(function(found) {
          if (found.length > 0) return;
          var made = new FontFace(family, bytes);
          document.fonts.add(made);
          return made.load();
        });
      });
    },

    // Loads every face from `folder` (a URL ending in '/', or '' for the page's own folder).
    load: function(folder) {
      folder = folder || '';
      var loads = [];
      for (var face = 0; face < _clb_web_face_count(); ++face) {
        loads.push(clbText.loadFace(folder, face));
      }
      return Promise.all(loads);
    },
  },
  $clbText__postset: 'Module["clbLoadFonts"] = function(folder) { return clbText.load(folder); };',

  // Each piece measured alone: its advance and its ink left, right, above and below.
  clb_text_measure_pieces__deps: ['$clbText'],
  clb_text_measure_pieces: function(face, px, text, lengths, count, out) {
    var context = clbText.measurer();
    var at = out >> 3;
    if (!context) {
      HEAPF64.fill(0, at, at + 5 * count);
      return;
    }
    clbText.useFont(context, clbText.font(face, px));
    for (var i = 0, piece = text; i < count; ++i) {
      var length = HEAP32[(lengths >> 2) + i];
      var m = context.measureText(UTF8ToString(piece, length));
      piece += length;
      HEAPF64[at++] = m.width;
      HEAPF64[at++] = m.actualBoundingBoxLeft;
      HEAPF64[at++] = m.actualBoundingBoxRight;
      HEAPF64[at++] = m.actualBoundingBoxAscent;
      HEAPF64[at++] = m.actualBoundingBoxDescent;
    }
  },

  clb_text_draw_line__deps: ['$clbText'],
  clb_text_draw_line: function(context, face, px, text, bytes, clusters, count, colour, x,
                               baseline, shear, width, underlineTop, underlineThickness,
                               strikeoutTop, strikeoutThickness) {
    var canvas = Module['clbContexts'] && Module['clbContexts'][context];
    if (!canvas) return 0;
    var line = UTF8ToString(text, bytes);
    clbText.useFont(canvas, clbText.font(face, px));
    clbText.useFill(canvas, colour);
    // Step: each cluster at its place, the line slanted about the baseline for a synthesized
    // oblique.
    canvas.save();
    canvas.transform(1, 0, -shear, 1, x, baseline);
    // Each cluster is 16 bytes: its start (a double), then its UTF-16 length (an int).
    for (var i = 0, at = 0; i < count; ++i) {
      var length = HEAP32[(clusters >> 2) + 4 * i + 2];
      canvas.fillText(line.substring(at, at + length), HEAPF64[(clusters >> 3) + 2 * i], 0);
      at += length;
    }
    canvas.restore();
    // Step: the underline and strikethrough under the whole line's advance.
    if (underlineThickness > 0) {
      canvas.fillRect(x, baseline + underlineTop, width, underlineThickness);
    }
    if (strikeoutThickness > 0) {
      canvas.fillRect(x, baseline + strikeoutTop, width, strikeoutThickness);
    }
    return 1;
  },
});
