// Node's streams, which a browser has not: JSZip asks for them only to offer
// Node stream output, and without them it writes to arrays, as the page
// needs.
export {};
