// The browser's side of the web host's text: a canvas measures and draws each cluster of a line
// (a character, or a ligature's letters drawn at once so the canvas draws the ligature's glyph,
// as the module cuts the line) at its whole-pixel place, in one of the shipped faces, named by its
// own CSS family so the browser never picks a face by weight or style; the module says where lines
// go. clbLoadFonts hands each font file to the module once (the module keeps what it reads of it)
// and waits until the canvas can draw in the face.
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
      }
      return clbText.measuring;
    },

    font: function(face, px) {
      if (clbText.families[face] === undefined) {
        clbText.families[face] = UTF8ToString(_clb_web_face_family(face));
      }
      return px + 'px "' + clbText.families[face] + '"';
    },

    // The clusters of a line: its bytes at `text`, cut at the byte lengths at `lengths`.
    clusters: function(text, lengths, count) {
      var clusters = [];
      for (var i = 0, at = text; i < count; ++i) {
        var length = HEAP32[(lengths >> 2) + i];
        clusters.push(UTF8ToString(at, length));
        at += length;
      }
      return clusters;
    },

    // A line's clusters and where each starts, as the built-in host places glyphs: each
    // advance, with the kerning before the next cluster, rounded to a whole pixel.
    places: function(context, chars) {
      var starts = [];
      var x = 0;
      for (var i = 0; i < chars.length; ++i) {
        starts.push(x);
        var advance = i + 1 < chars.length
            ? clbText.width(context, chars[i] + chars[i + 1]) - clbText.width(context, chars[i + 1])
            : clbText.width(context, chars[i]);
        x += Math.round(advance);
      }
      return {chars: chars, starts: starts, width: x};
    },

    // The advance of a character or pair in the context's font: rows repeat the same few, so
    // they are kept, and all forgotten when too many are.
    widths: null,  // made at the first measure (a library's values are copied as source)
    width: function(context, text) {
      if (!clbText.widths) clbText.widths = new Map();
      var key = context.font + '\u0000' + text;
      var width = clbText.widths.get(key);
      if (width === undefined) {
        if (clbText.widths.size >= 65536) clbText.widths.clear();
        width = context.measureText(text).width;
        clbText.widths.set(key, width);
      }
      return width;
    },

    colour: function(rgb) {
      return 'rgb(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ')';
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

  clb_text_measure__deps: ['$clbText'],
  clb_text_measure: function(face, px, text, lengths, count, out) {
    var values = [0, 0, 0, 0, 0];
    var context = clbText.measurer();
    var starts = [];
    if (context) {
      context.font = clbText.font(face, px);
      var line = clbText.places(context, clbText.clusters(text, lengths, count));
      starts = line.starts;
      // Step: the ink of every inked cluster at its place, gathered.
      var left = Infinity, right = -Infinity, ascent = -Infinity, descent = -Infinity;
      for (var i = 0; i < line.chars.length; ++i) {
        var m = context.measureText(line.chars[i]);
        if (m.actualBoundingBoxLeft + m.actualBoundingBoxRight <= 0) continue;
        left = Math.min(left, line.starts[i] - m.actualBoundingBoxLeft);
        right = Math.max(right, line.starts[i] + m.actualBoundingBoxRight);
        ascent = Math.max(ascent, m.actualBoundingBoxAscent);
        descent = Math.max(descent, m.actualBoundingBoxDescent);
      }
      values = right > left ? [line.width, -left, right, ascent, descent] : [line.width, 0, 0, 0, 0];
    }
    for (var k = 0; k < 5; ++k) HEAPF64[(out >> 3) + k] = values[k];
    for (var c = 0; c < count; ++c) HEAPF64[(out >> 3) + 5 + c] = c < starts.length ? starts[c] : 0;
  },

  clb_text_draw_line__deps: ['$clbText'],
  clb_text_draw_line: function(context, face, px, text, lengths, count, colour, x, baseline,
                               shear, underlineTop, underlineThickness, strikeoutTop,
                               strikeoutThickness) {
    var canvas = Module['clbContexts'] && Module['clbContexts'][context];
    if (!canvas) return 0;
    var line = clbText.clusters(text, lengths, count);
    canvas.save();
    canvas.fillStyle = clbText.colour(colour);
    canvas.font = clbText.font(face, px);
    canvas.textBaseline = 'alphabetic';
    canvas.textAlign = 'left';
    canvas.direction = 'ltr';
    // Step: each cluster at its place, the line slanted about the baseline for a synthesized
    // oblique.
    var placed = clbText.places(canvas, line);
    canvas.save();
    canvas.transform(1, 0, -shear, 1, x, baseline);
    for (var i = 0; i < placed.chars.length; ++i) {
      canvas.fillText(placed.chars[i], placed.starts[i], 0);
    }
    canvas.restore();
    // Step: the underline and strikethrough under the whole line's advance.
    if (underlineThickness > 0) {
      canvas.fillRect(x, baseline + underlineTop, placed.width, underlineThickness);
    }
    if (strikeoutThickness > 0) {
      canvas.fillRect(x, baseline + strikeoutTop, placed.width, strikeoutThickness);
    }
    canvas.restore();
    return 1;
  },
});
