#pragma once
// Where the diagnostic calibration lives in the ECU parameter image (records of
// "ORBMAPPA.TMP", the ".M93" file offline). Every record follows from the code's index k
// (0..47) alone: w = k / 16 picks one of three bit words, b = k % 16 the bit in it.
//
//   481 + w         enable bits          513 + k  N1       705 + k  MinConvmV
//   484 + w         Switch_Gasoline      561 + k  Q1       753 + k  MaxConvmV
//   487 + w         Buzzer               609 + k  N2       801 + k  MinFis
//   490 + w         Spia_Check           657 + k  Q2       849 + k  MaxFis
//   896 + n         additional parameter n (1..34), except 31 in 928 and 32 in 927
//
// Bit b is the value 2^b of the 16-bit word. The enable bit's record is not kept in the
// table: readers and writers compute it here.
#include "diagnostics/CodiceDiagnosi.h"

namespace diagnostics {

constexpr int PrimoRecordDiagnosi = 481;
constexpr int UltimoRecordDiagnosi = 930;

constexpr int ParolaCodice(int k) { return k / 16; }
constexpr int BitCodice(int k) { return k % 16; }
constexpr int MascheraCodice(int k) { return 1 << BitCodice(k); }

constexpr int RecordAbilitazione(int k) { return 481 + ParolaCodice(k); }

constexpr int RecordOpzione(Opzione o, int k)
{
    const int base = o == Opzione::Switch_Gasoline ? 484 : o == Opzione::Buzzer ? 487 : 490;
    return base + ParolaCodice(k);
}

// Record of characteristic c (an index of Caratteristica) of code k.
constexpr int RecordCaratteristica(int c, int k)
{
    constexpr std::array<int, NumeroCaratteristiche> base{513, 561, 609, 657, 801, 849, 705, 753};
    return base[std::size_t(c)] + k;
}

// Record of additional parameter n (1..34): parameters 31 and 32 are held the other way round.
constexpr int RecordAggiuntivo(int n)
{
    return n == 31 ? 928 : n == 32 ? 927 : 896 + n;
}

} // namespace diagnostics
