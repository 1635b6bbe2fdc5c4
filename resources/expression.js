// Functions available to field expressions.
// left(s, n): the first n characters of s.
function left(s, n) { return String(s).substring(0, n); }
// right(s, n): the last n characters of s.
function right(s, n) { s = String(s); return s.substring(Math.max(0, s.length - n)); }
// mid(s, start, n): n characters from the 1-based position start.
function mid(s, start, n) { return String(s).substr(start - 1, n); }
// padl(s, n, c): s padded on the left with c to n characters.
function padl(s, n, c) { s = String(s); c = c === undefined ? "0" : String(c); while (s.length < n) s = c + s; return s; }
// padr(s, n, c): s padded on the right with c to n characters.
function padr(s, n, c) { s = String(s); c = c === undefined ? " " : String(c); while (s.length < n) s = s + c; return s; }
