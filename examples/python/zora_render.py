# SPDX-License-Identifier: MIT
"""zora_render: pictures of metafiles (libzora_render.so) from Python, with
ctypes alone, on the host kit of zora_kit.

    import zora_kit, zora_render
    kit = zora_kit.Kit()
    r = zora_render.Renderer(kit)                  # or Renderer(kit, library=...)
    svg = r.draw("picture.emf", "svg")             # bytes; "png" and "pdf" too
    width, height, rgba = r.pixels("picture.emf", dpi=150)

Options are the fields of zora_render_options (include/zorez_ora/render.h)
as keywords: dpi, scale, width, height, fit, background, svg_text,
buffer_kb, area (0 auto, 1 frame, 2 bounds), emfplus (0 auto, 1 off). The notes of the last drawing are kept in Renderer.notes.
"""
import ctypes
import ctypes.util
import os

import zora_kit

FORMATS = {"png": 1, "svg": 2, "pdf": 3}
WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
NOTE_FN = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint32)


class Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("dpi", ctypes.c_double), ("scale", ctypes.c_double),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32), ("fit", ctypes.c_int32),
                ("background", ctypes.c_uint32), ("svg_text", ctypes.c_int32), ("buffer_kb", ctypes.c_int64),
                ("on_note", NOTE_FN), ("note_user", ctypes.c_void_p), ("area", ctypes.c_int32),
                ("emfplus", ctypes.c_int32)]


class Result(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("notes", ctypes.c_uint32), ("input_failures", ctypes.c_uint32),
                ("other_failures", ctypes.c_uint32), ("area", ctypes.c_int32)]


def _library(path):
    path = path or os.environ.get("ZORA_RENDER_LIB") or ctypes.util.find_library("zora_render")
    if not path:
        raise zora_kit.KitError("libzora_render.so not found: set ZORA_RENDER_LIB to its path")
    lib = ctypes.CDLL(path)
    p, c_int, opts, res = ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(Options), ctypes.POINTER(Result)
    for name, restype, args in [
        ("zora_render_options_init", None, [opts]),
        ("zora_render_size", c_int, [p, opts, ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]),
        ("zora_render_write", c_int, [p, c_int, opts, WRITE_FN, p, res]),
        ("zora_render_pixels", c_int, [p, opts, p, ctypes.c_size_t, ctypes.c_size_t, res]),
    ]:
        f = getattr(lib, name)
        f.restype, f.argtypes = restype, args
    return lib


class Renderer:
    def __init__(self, kit, library=None):
        self.kit = kit
        self.lib = _library(library)
        self.notes = {}
        self.result = Result()
        set_option = kit.lib.zora_doc_set_option
        set_option.restype, set_option.argtypes = ctypes.c_int, [ctypes.c_void_p, ctypes.c_int, ctypes.c_int64]

    def _check(self, result):
        if result != 0:
            raise zora_kit.KitError("%s: %s" % (self.kit.lib.zora_strerror(result).decode(),
                                                self.kit.lib.zora_last_message().decode()))

    def _options(self, values):
        o = Options()
        self.lib.zora_render_options_init(ctypes.byref(o))
        for key, value in values.items():
            setattr(o, key, value)
        self.notes = {}
        self._on_note = NOTE_FN(lambda _u, what, count: self.notes.__setitem__(what.decode(), count))
        o.on_note = self._on_note  # kept alive with the renderer
        return o

    def _document(self, source, options, draw):
        """Opens source (a path or bytes) as a document, hands it to draw, frees it."""
        doc = ctypes.c_void_p()
        lib = self.kit.lib
        self._check(lib.zora_doc_new(self.kit.kit, ctypes.byref(doc)))
        try:
            self._check(lib.zora_doc_set_option(doc, 1, options.buffer_kb))  # ZORA_OPT_BUFFER_KB
            if isinstance(source, (bytes, bytearray)):
                self._check(lib.zora_doc_open_memory(doc, bytes(source), len(source)))
            else:
                self._check(lib.zora_doc_open_file(doc, os.fsencode(source)))
            return draw(doc)
        finally:
            lib.zora_doc_free(doc)

    def draw(self, source, fmt="svg", **options):
        """The picture as bytes of the format ("png", "svg" or "pdf")."""
        o, out = self._options(options), bytearray()

        def write(_user, data, size):
            out.extend(ctypes.string_at(data, size))
            return 0

        writer = WRITE_FN(write)
        self.result = Result(size=ctypes.sizeof(Result))

        def render(doc):
            self._check(self.lib.zora_render_write(doc, FORMATS[fmt], ctypes.byref(o), writer, None,
                                                       ctypes.byref(self.result)))
            return bytes(out)
        return self._document(source, o, render)

    def pixels(self, source, **options):
        """(width, height, bytes): 8-bit RGBA, straight alpha, rows top first."""
        o = self._options(options)

        def render(doc):
            w, h = ctypes.c_int32(), ctypes.c_int32()
            self._check(self.lib.zora_render_size(doc, ctypes.byref(o), ctypes.byref(w), ctypes.byref(h)))
            buf = ctypes.create_string_buffer(w.value * h.value * 4)
            self.result = Result(size=ctypes.sizeof(Result))
            self._check(self.lib.zora_render_pixels(doc, ctypes.byref(o), buf, 0, len(buf),
                                                        ctypes.byref(self.result)))
            return w.value, h.value, buf.raw
        return self._document(source, o, render)
