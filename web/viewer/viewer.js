// SPDX-License-Identifier: MIT
// viewer.js: the EMF viewer. Each file opened or dropped is drawn to SVG by
// zora-viewer.js (self.Zora) and shown as an image from a blob: URL, never
// as markup in the page: nothing a metafile holds (face names, strings)
// becomes part of the document. Text goes in through textContent alone.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const docs = [];
  let current = null;
  let view = { scale: 1, x: 0, y: 0 };
  let ready = false;
  const queue = [];

  function status(text) { $('status').textContent = text; }

  function element(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function isDamagedNote(note) { return /damaged|truncated|malformed/i.test(note); }

  // One file: its description, its picture as SVG, and a card in the grid.
  function convert(name, bytes) {
    const doc = { name, bytes, notes: [], svg: null, url: null, info: null, error: null };
    try {
      doc.info = Zora.info(bytes, { name });
    } catch (e) {
      doc.error = e.message;
    }
    if (!doc.error) {
      try {
        doc.svg = Zora.toSvg(bytes, { name, onNote: (n) => doc.notes.push(n) });
        doc.url = URL.createObjectURL(new Blob([doc.svg], { type: 'image/svg+xml' }));
      } catch (e) {
        doc.error = e.message;
      }
    }
    doc.emfPlus = doc.info ? doc.info.emfPlus : 0;
    doc.damaged = (doc.info && doc.info.damaged) || doc.notes.some(isDamagedNote);
    docs.push(doc);
    card(doc, docs.length - 1);
  }

  function card(doc, index) {
    const li = element('li');
    li.tabIndex = 0;
    li.dataset.index = String(index);
    if (doc.error) {
      li.classList.add('failed');
      li.append(element('div', 'error', doc.error));
    } else {
      const img = element('img');
      img.alt = doc.name;
      img.src = doc.url;
      li.append(img);
      li.addEventListener('click', () => show(index));
      li.addEventListener('keydown', (e) => { if (e.key === 'Enter') show(index); });
    }
    li.append(element('div', 'caption', doc.name));
    const flags = [];
    if (doc.emfPlus) flags.push('EMF+');
    if (doc.damaged) flags.push('damaged');
    if (flags.length) li.append(element('div', 'flag', flags.join(' · ')));
    $('grid').append(li);
  }

  async function open(files) {
    if (!ready) {
      queue.push(...files);
      return;
    }
    let n = 0;
    for (const f of files) {
      status(`Reading ${f.name} (${++n} of ${files.length})…`);
      const bytes = new Uint8Array(await f.arrayBuffer());
      await Zora.init();  // anew after a file that stopped the core
      convert(f.name, bytes);
      // Let the page draw between files.
      await new Promise((r) => setTimeout(r, 0));
    }
    status(`${docs.length} file${docs.length === 1 ? '' : 's'}`);
  }

  function notices(doc) {
    const box = $('notices');
    box.replaceChildren();
    if (doc.emfPlus)
      box.append(element('div', 'notice', `This file holds EMF+ drawing (${doc.emfPlus} comment records): the picture and the text come from it, and from the GDI records only where EMF+ hands them the drawing.`));
    if (doc.damaged) {
      const why = doc.notes.filter(isDamagedNote).join(' ') || (doc.info ? doc.info.end : '');
      box.append(element('div', 'notice', `This file is damaged or truncated: what follows the damage is not shown. ${why}`));
    }
  }

  function fillText(doc) {
    try {
      $('text').textContent = Zora.text(doc.bytes, { name: doc.name }).text || '(no text)';
    } catch (e) {
      $('text').textContent = `(no text: ${e.message})`;
    }
  }

  function fillRecords(doc) {
    const list = $('records');
    list.replaceChildren();
    let entries;
    try {
      entries = Zora.records(doc.bytes, { name: doc.name });
    } catch (e) {
      list.append(element('li', '', `(no records: ${e.message})`));
      return;
    }
    const frag = document.createDocumentFragment();
    for (const r of entries) {
      const li = element('li', '', r.title);
      if (r.calls.length) {
        const ul = element('ul');
        for (const c of r.calls) ul.append(element('li', '', c.text ?? c.routine));
        li.append(ul);
      }
      frag.append(li);
    }
    list.append(frag);
  }

  async function show(index) {
    await Zora.init();  // anew after a file that stopped the core
    current = docs[index];
    $('drop').hidden = true;
    $('detail').hidden = false;
    $('name').textContent = current.name;
    notices(current);
    const img = $('picture');
    img.onload = () => fit();
    img.src = current.url;
    fillText(current);
    fillRecords(current);
  }

  function apply() {
    $('picture').style.transform = `translate(${view.x}px, ${view.y}px) scale(${view.scale})`;
    $('zoom').textContent = `${Math.round(view.scale * 100)}%`;
  }

  function fit() {
    const img = $('picture');
    const box = $('view').getBoundingClientRect();
    const w = img.naturalWidth || 1, h = img.naturalHeight || 1;
    view.scale = Math.min(box.width / w, box.height / h, 1) || 1;
    view.x = (box.width - w * view.scale) / 2;
    view.y = (box.height - h * view.scale) / 2;
    apply();
  }

  function zoomAt(factor, cx, cy) {
    const s = Math.min(64, Math.max(1 / 64, view.scale * factor));
    view.x = cx - (cx - view.x) * (s / view.scale);
    view.y = cy - (cy - view.y) * (s / view.scale);
    view.scale = s;
    apply();
  }

  function download(blob, name) {
    const a = element('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  function stem(name) { return name.replace(/\.[^.]*$/, '') || 'picture'; }

  // The SVG rasterised on a canvas `width` pixels wide, as PNG.
  function png(doc, width) {
    return new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => {
        const w = img.naturalWidth || 1, h = img.naturalHeight || 1;
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = Math.max(1, Math.round((width * h) / w));
        canvas.getContext('2d').drawImage(img, 0, 0, canvas.width, canvas.height);
        canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('the picture could not be encoded'))), 'image/png');
      };
      img.onerror = () => reject(new Error('the picture could not be drawn'));
      img.src = doc.url;
    });
  }

  function wire() {
    $('files').addEventListener('change', (e) => { open([...e.target.files]); e.target.value = ''; });
    const drop = $('drop');
    drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (e) => {
      e.preventDefault();
      drop.classList.remove('over');
      open([...e.dataTransfer.files]);
    });
    $('back').addEventListener('click', () => { $('detail').hidden = true; $('drop').hidden = false; });
    const v = $('view');
    $('zoom-in').addEventListener('click', () => zoomAt(1.25, v.clientWidth / 2, v.clientHeight / 2));
    $('zoom-out').addEventListener('click', () => zoomAt(0.8, v.clientWidth / 2, v.clientHeight / 2));
    $('zoom-fit').addEventListener('click', fit);
    v.addEventListener('wheel', (e) => {
      e.preventDefault();
      const r = v.getBoundingClientRect();
      zoomAt(e.deltaY < 0 ? 1.1 : 1 / 1.1, e.clientX - r.left, e.clientY - r.top);
    }, { passive: false });
    let drag = null;
    v.addEventListener('pointerdown', (e) => { drag = { x: e.clientX - view.x, y: e.clientY - view.y }; v.classList.add('dragging'); v.setPointerCapture(e.pointerId); });
    v.addEventListener('pointermove', (e) => { if (drag) { view.x = e.clientX - drag.x; view.y = e.clientY - drag.y; apply(); } });
    v.addEventListener('pointerup', () => { drag = null; v.classList.remove('dragging'); });
    $('save-svg').addEventListener('click', () => {
      if (current) download(new Blob([current.svg], { type: 'image/svg+xml' }), `${stem(current.name)}.svg`);
    });
    $('save-png').addEventListener('click', async () => {
      if (!current) return;
      const width = Math.min(16384, Math.max(1, Math.round(Number($('png-width').value) || 1024)));
      try {
        download(await png(current, width), `${stem(current.name)}.png`);
      } catch (e) {
        status(e.message);
      }
    });
  }

  wire();
  Zora.init().then(() => {
    ready = true;
    status('Ready');
    if (queue.length) open(queue.splice(0));
  }, (e) => status(`The viewer could not start: ${e.message}`));
})();
