// Where the encoder wrote the stream's length into its first frame (a Xing or Info header
// with its byte count): that length and where the stream starts, or null.
export function announcedLength(bytes) {
  let start = 0;
  if (bytes.length >= 10 && bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {
    // An ID3v2 tag first: its size is four 7-bit bytes, a footer adds 10.
    start = 10 + (((bytes[6] & 127) << 21) | ((bytes[7] & 127) << 14) | ((bytes[8] & 127) << 7) | (bytes[9] & 127)) +
      (bytes[5] & 0x10 ? 10 : 0);
  }
  // The tag follows the side information, 9 to 32 bytes after the frame's 4-byte header.
  for (let at = start + 4; at <= start + 40 && at + 16 <= bytes.length; ++at) {
    const tag = String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    if (tag !== 'Xing' && tag !== 'Info') continue;
    const view = new DataView(bytes.buffer, bytes.byteOffset + at + 4);
    const flags = view.getUint32(0);
    if (!(flags & 2)) return null;
    return { start, length: view.getUint32(flags & 1 ? 8 : 4) };
  }
  return null;
}
