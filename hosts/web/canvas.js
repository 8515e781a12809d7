// The canvas 2D side of the web host's drawing. Every context the module draws on lives in
// Module.clbContexts under an integer handle (the text code reads the same table), and the C++
// object that owns a handle frees it. Pictures are put on scratch canvases once and kept by their
// handle, within a pixel budget, since a list draws the same few pictures at every frame: a
// picture's pixels never change and no two pictures share a handle, so a kept canvas is never
// stale, and one that is no longer drawn is forgotten when the budget needs its room.
mergeInto(LibraryManager.library, {
  $clbCanvas: {
    next: 1,
    // Scratch canvases of pictures by picture handle, least recently drawn first (made at first
    // use: a library's objects are copied into the program as text).
    pictures: null,
    picturePixels: 0,
    maxPicturePixels: 16 * 1024 * 1024,
    // The canvas that stretched pixels are put on before they are drawn, grown as needed.
    scratch: null,
    // Device pixels read back from any canvas, which Module.clbPixelsRead() tells.
    pixelsRead: 0,
    contexts: function() {
      if (!Module.clbContexts) Module.clbContexts = {};
      return Module.clbContexts;
    },
    add: function(context) {
      var handle = clbCanvas.next++;
      clbCanvas.contexts()[handle] = context;
      return handle;
    },
    context: function(handle) {
      return clbCanvas.contexts()[handle];
    },
    // A picture's scratch canvas, marked as the most recently drawn.
    kept: function() {
      if (!clbCanvas.pictures) clbCanvas.pictures = new Map();
      return clbCanvas.pictures;
    },
    picture: function(handle) {
      var pictures = clbCanvas.kept();
      var canvas = pictures.get(handle);
      if (canvas) {
        pictures.delete(handle);
        pictures.set(handle, canvas);
      }
      return canvas;
    },
    // Forgets the least recently drawn pictures until `pixels` more fit the budget.
    makeRoom: function(pixels) {
      var pictures = clbCanvas.kept();
      while (pictures.size && clbCanvas.picturePixels + pixels > clbCanvas.maxPicturePixels) {
        var oldest = pictures.keys().next().value;
        var canvas = pictures.get(oldest);
        clbCanvas.picturePixels -= canvas.width * canvas.height;
        pictures.delete(oldest);
      }
    },
  },

  // The page hands its own canvases' contexts to the module with Module.clbAddContext(context),
  // which gives the handle a CanvasDrawing draws on, and takes one back with
  // Module.clbRemoveContext(handle).
  $clbCanvas__postset: 'Module.clbAddContext = function(context) { return clbCanvas.add(context); };\n' +
      'Module.clbRemoveContext = function(handle) { delete clbCanvas.contexts()[handle]; };\n' +
      'Module.clbPixelsRead = function() { return clbCanvas.pixelsRead; };',

  clb_canvas_new__deps: ['$clbCanvas'],
  // Only the module draws on a context of its own (clbOwn), so text.js keeps its font and fill.
  clb_canvas_new: function(width, height) {
    var context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
    context.clbOwn = true;
    return clbCanvas.add(context);
  },

  clb_canvas_free__deps: ['$clbCanvas'],
  clb_canvas_free: function(handle) {
    delete clbCanvas.contexts()[handle];
  },

  clb_canvas_set_transform__deps: ['$clbCanvas'],
  clb_canvas_set_transform: function(handle, scale, dx, dy) {
    clbCanvas.context(handle).setTransform(scale, 0, 0, scale, dx, dy);
  },

  // A clip saves the context's state with what text.js keeps of it, and its end restores both.
  clb_canvas_push_clip__deps: ['$clbCanvas', '$clbText'],
  clb_canvas_push_clip: function(handle, x, y, width, height) {
    var context = clbCanvas.context(handle);
    clbText.save(context);
    context.beginPath();
    context.rect(x, y, width, height);
    context.clip();
  },

  clb_canvas_pop_clip__deps: ['$clbCanvas', '$clbText'],
  clb_canvas_pop_clip: function(handle) {
    clbText.restore(clbCanvas.context(handle));
  },

  clb_canvas_fill__deps: ['$clbCanvas', '$clbText'],
  clb_canvas_fill: function(handle, x, y, width, height, rgb) {
    var context = clbCanvas.context(handle);
    clbText.useFill(context, rgb);
    context.fillRect(x, y, width, height);
  },

  // The colours are opaque, so a fill over whole pixels replaces what they held (a 'copy' fill
  // would clear the whole clip around it too).
  clb_canvas_replace__deps: ['$clbCanvas', '$clbText'],
  clb_canvas_replace: function(handle, x, y, width, height, rgb) {
    var context = clbCanvas.context(handle);
    clbText.useFill(context, rgb);
    context.fillRect(x, y, width, height);
  },

  // Another context's canvas at (x, y), `width` x `height` in this one's coordinates; with
  // `replace` its pixels are taken as they are, and the clip around it is cleared.
  clb_canvas_draw_canvas__deps: ['$clbCanvas'],
  clb_canvas_draw_canvas: function(handle, source, x, y, width, height, replace) {
    var context = clbCanvas.context(handle);
    context.save();
    context.imageSmoothingEnabled = false;
    if (replace) context.globalCompositeOperation = 'copy';
    context.drawImage(clbCanvas.context(source).canvas, x, y, width, height);
    context.restore();
  },

  // The `width` x `height` device pixels from (x, y) as straight RGBA bytes, four per pixel,
  // written at `rgba`; the pixels read back so far are counted.
  clb_canvas_read__deps: ['$clbCanvas'],
  clb_canvas_read: function(handle, x, y, width, height, rgba) {
    var image = clbCanvas.context(handle).getImageData(x, y, width, height);
    HEAPU8.set(image.data, rgba);
    clbCanvas.pixelsRead += width * height;
  },

  // Straight RGBA bytes at `rgba` put as they are at device pixel (x, y), `width` x `height`.
  clb_canvas_put__deps: ['$clbCanvas'],
  clb_canvas_put: function(handle, x, y, width, height, rgba) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    clbCanvas.context(handle).putImageData(new ImageData(bytes, width), x, y);
  },

  // Closes every clip still open, so that a context drawn on again starts unclipped.
  clb_canvas_settle__deps: ['$clbCanvas', '$clbText'],
  clb_canvas_settle: function(handle) {
    var context = clbCanvas.context(handle);
    while (context.clbSaved && context.clbSaved.length) clbText.restore(context);
  },

  clb_picture_known__deps: ['$clbCanvas'],
  clb_picture_known: function(picture) {
    return clbCanvas.picture(picture) ? 1 : 0;
  },

  // Keeps a picture from its straight RGBA bytes.
  clb_picture_put__deps: ['$clbCanvas'],
  clb_picture_put: function(picture, width, height, rgba) {
    clbCanvas.makeRoom(width * height);
    var canvas = new OffscreenCanvas(width, height);
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width), 0, 0);
    clbCanvas.kept().set(picture, canvas);
    clbCanvas.picturePixels += width * height;
  },

  // The source part (sx, sy, sw, sh) of a kept picture onto (dx, dy, dw, dh), each pixel taken as
  // it is (a picture at its own size; the host scales any other itself).
  clb_canvas_draw_picture__deps: ['$clbCanvas'],
  clb_canvas_draw_picture: function(handle, picture, sx, sy, sw, sh, dx, dy, dw, dh) {
    var context = clbCanvas.context(handle);
    context.save();
    context.imageSmoothingEnabled = false;
    context.drawImage(clbCanvas.picture(picture), sx, sy, sw, sh, dx, dy, dw, dh);
    context.restore();
  },

  // Straight RGBA device pixels, pixelWidth x pixelHeight at `rgba`, drawn over (x, y, width,
  // height) in canvas coordinates, one device pixel to one (no smoothing).
  clb_canvas_draw_pixels__deps: ['$clbCanvas'],
  clb_canvas_draw_pixels: function(handle, x, y, width, height, pixelWidth, pixelHeight, rgba) {
    var scratch = clbCanvas.scratch;
    if (!scratch || scratch.width < pixelWidth || scratch.height < pixelHeight) {
      scratch = new OffscreenCanvas(Math.max(pixelWidth, scratch ? scratch.width : 0),
                                    Math.max(pixelHeight, scratch ? scratch.height : 0));
      clbCanvas.scratch = scratch;
    }
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, pixelWidth * pixelHeight * 4);
    scratch.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), pixelWidth),
                                          0, 0);
    var context = clbCanvas.context(handle);
    context.save();
    context.imageSmoothingEnabled = false;
    context.drawImage(scratch, 0, 0, pixelWidth, pixelHeight, x, y, width, height);
    context.restore();
  },
});
