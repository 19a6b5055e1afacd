#pragma once
// The image read as the installer starts it: the real main window on the paced simulator, F2
// for the tuning group, then Shift+F1, timed from the key press to the working files whole.
// One read in this process, printed with where its time goes; its last line is
// "key press to files, ratio <r>".
int LetturaDaTasto(int argc, char **argv);

// The whole image read on the line: 62 requests of 6 bytes answered by 102, one answered by
// 48; 10 of 5 answered by 18; 48 of 3 answered by 35 (payloads; frames of 3 header bytes and
// a checksum both ways).
constexpr int RichiesteImmagine = 63 + 10 + 48;
constexpr int ByteImmagine = 62 * (10 + 106) + (10 + 52) + 10 * (9 + 22) + 48 * (7 + 39);
// Its line time in ms: the bytes at the baud rate (10 bits a byte), the simulator's 2 ms
// before each answer and the pause after each answer (the last one's before the read ends).
double TempoLineaImmagine(int baud, int pausaMs);
