// Keeps each string-table object library non-empty before its first texts land.
