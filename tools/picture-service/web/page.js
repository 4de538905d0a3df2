// The main window in the browser: a kind's button builds the same request URL as the program,
// relative to this page's origin, and the picture box shows what comes back; 保存 saves those
// very bytes. Each kind button carries its URL's pieces (data-head, data-list, data-middle,
// data-tail), written into the page at build time from the program's kind table.
'use strict';

(() => {
  const nameBox = document.getElementById('name');
  const box = document.getElementById('box');
  const img = document.getElementById('picture');
  const status = document.getElementById('status');
  const save = document.getElementById('save');
  const share = document.getElementById('share');
  const fileName = save.dataset.file;

  // The picture's bytes exactly as they came; empty before the first answer.
  let picture = new Blob([]);
  let shownUrl = '';
  let lastClick = 0;

  // The name's UTF-8 bytes, percent-encoded: "-", ".", digits and ASCII letters pass, every
  // other byte becomes "%" and two upper-case hex digits.
  function encodeName(name) {
    let out = '';
    for (const b of new TextEncoder().encode(name)) {
      const plain = (b >= 0x2d && b <= 0x39 && b !== 0x2f) || (b >= 0x41 && b <= 0x5a) || (b >= 0x61 && b <= 0x7a);
      out += plain ? String.fromCharCode(b) : '%' + b.toString(16).toUpperCase().padStart(2, '0');
    }
    return out;
  }

  // Path and query of a kind's request: head, then for a kind with a list the option number
  // (selected index + 1) and middle, then the encoded name and the tail.
  function requestTarget(button) {
    const d = button.dataset;
    let target = d.head;
    if (d.list) target += String(document.getElementById(d.list).selectedIndex + 1) + d.middle;
    return target + encodeName(nameBox.value) + d.tail;
  }

  function clearBox() {
    img.hidden = true;
    img.removeAttribute('src');
    if (shownUrl) URL.revokeObjectURL(shownUrl);
    shownUrl = '';
  }

  // Keeps the bytes whatever they hold (an error page too, as the program does) and shows them
  // when the browser can decode them; the box shows its background otherwise.
  async function show(click, bytes, alt) {
    picture = bytes;
    clearBox();
    if (bytes.size === 0) {
      status.textContent = '没有收到图片';
      return;
    }
    shownUrl = URL.createObjectURL(bytes);
    img.alt = alt;
    img.src = shownUrl;
    let decoded = true;
    try {
      await img.decode();
    } catch {
      decoded = false;
    }
    if (click !== lastClick) return;  // a later click has taken the box
    if (!decoded) {
      clearBox();
      status.textContent = '收到的不是图片';
      return;
    }
    img.hidden = false;
    status.textContent = '';
    if (box.getBoundingClientRect().top < 0) box.scrollIntoView({block: 'start'});
  }

  async function generate(button) {
    const click = ++lastClick;
    const name = nameBox.value;
    const caption = button.textContent;
    status.textContent = '正在生成' + caption + '…';
    box.setAttribute('aria-busy', 'true');
    let bytes;
    try {
      const answer = await fetch(requestTarget(button));
      bytes = await answer.blob();
    } catch {
      bytes = new Blob([]);
    }
    if (click !== lastClick) return;  // a later click has taken the box
    box.removeAttribute('aria-busy');
    await show(click, bytes, name ? caption + '：' + name : caption);
  }

  for (const button of document.querySelectorAll('button.kind')) {
    button.addEventListener('click', () => generate(button));
  }

  function pictureFile() {
    return new File([picture], fileName, {type: picture.type || 'image/jpeg'});
  }

  save.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(picture);
    link.download = fileName;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });

  // Phones that can hand files to their apps get a share button for the same bytes.
  if (navigator.canShare && navigator.canShare({files: [new File([new Uint8Array(1)], fileName, {type: 'image/jpeg'})]})) {
    share.hidden = false;
    share.addEventListener('click', () => {
      navigator.share({files: [pictureFile()]}).catch(() => {});
    });
  }
})();
