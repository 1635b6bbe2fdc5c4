// Keeps the system library non-empty while its folders are being built.
