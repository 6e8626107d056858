// Amounts and times as the page's sentences give them.

// "4.5 MB", "71 KB", "226 bytes".
export function size(bytes) {
  if (bytes >= 1e6) return `${(bytes / 1e6).toFixed(1)} MB`;
  if (bytes >= 1e3) return `${Math.round(bytes / 1e3)} KB`;
  return `${bytes} bytes`;
}

// "1.2 of 4.5 MB": both in the unit of the whole; without a whole, what arrived.
export function amount(received, total) {
  if (!total) return size(received);
  if (total >= 1e6) return `${(received / 1e6).toFixed(1)} of ${(total / 1e6).toFixed(1)} MB`;
  if (total >= 1e3) return `${Math.round(received / 1e3)} of ${Math.round(total / 1e3)} KB`;
  return `${received} of ${total} bytes`;
}

// "20 s", "2 minutes".
export function duration(seconds) {
  return seconds >= 120 && seconds % 60 === 0 ? `${seconds / 60} minutes` : `${seconds} s`;
}
