// Reads the 8-bit, non-interlaced RGB or RGBA PNG files Chromium's screenshots are, as RGB rows
// from the top down.
import { inflateSync } from 'node:zlib';

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter in place; `bpp` bytes a pixel, `rowBytes` a row.
function unfilter(data, height, rowBytes, bpp) {
  const out = Buffer.alloc(height * rowBytes);
  for (let y = 0; y < height; y++) {
    const type = data[y * (rowBytes + 1)];
    const row = data.subarray(y * (rowBytes + 1) + 1, (y + 1) * (rowBytes + 1));
    const at = y * rowBytes;
    for (let i = 0; i < rowBytes; i++) {
      const left = i >= bpp ? out[at + i - bpp] : 0;
      const up = y > 0 ? out[at - rowBytes + i] : 0;
      const upLeft = y > 0 && i >= bpp ? out[at - rowBytes + i - bpp] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][type];
      if (predictor === undefined) {
        throw new Error(`PNG row ${y} has unknown filter ${type}`);
      }
      out[at + i] = (row[i] + predictor) & 0xff;
    }
  }
  return out;
}

export function decodePng(png) {
  if (png.readUInt32BE(0) !== 0x89504e47) {
    throw new Error('not a PNG file');
  }
  let width = 0, height = 0, colourType = 0;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error('only 8-bit, non-interlaced RGB or RGBA PNG files are read here');
      }
    } else if (type === 'IDAT') {
      chunks.push(body);
    }
    at += 12 + length;
  }
  const bpp = colourType === 6 ? 4 : 3;
  const pixels = unfilter(inflateSync(Buffer.concat(chunks)), height, width * bpp, bpp);
  if (bpp === 3) {
    return { width, height, rgb: pixels };
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) {
    rgb[j] = pixels[i];
    rgb[j + 1] = pixels[i + 1];
    rgb[j + 2] = pixels[i + 2];
  }
  return { width, height, rgb };
}
