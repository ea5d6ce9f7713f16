/* A single line of plain words that declares nothing. */
only here
