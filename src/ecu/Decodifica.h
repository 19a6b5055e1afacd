#pragma once
// Building blocks of the arms that decode a parameter set: a reader that walks the answer
// field by field from position 3, and the storing of a value into a record and the copies
// the arm names. Vector sets take each field's width from the record's NumByte. Also the
// value rules shared by the decoders and the writers of the sets.
#include "ecu/Record.h"
#include "ecu/Risposta.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace ecu {

// A value through a display format ("#0", "#0.000") and read back as a number, as the screens
// hold such values: rounded to the format's decimals.
double AttraversoFormato(double valore, const QString &formato);

// True when the value, rounded half up, fits a field of numByte bytes on the wire: a byte
// holds 0..255, a 16-bit field a signed word (-32768..32767).
bool EntraNelCampo(double valore, int numByte);

// The copy a write sends, rounded half up: copy 1 the saved value, any other the current one.
double CopiaArrotondata(const ParametroCentralina &record, int copia);

// Throws ErroreRisposta unless the answer is one of these lengths (service and LID included).
void RichiedoLunghezze(const Risposta &risposta, std::initializer_list<int> ammesse, const char *set);

class LettoreRisposta
{
public:
    explicit LettoreRisposta(const Risposta &risposta, int posizione = 3)
        : risposta_(risposta), posizione_(posizione)
    {
    }

    int Posizione() const { return posizione_; }
    void Salto(int numByte) { posizione_ += numByte; }

    // The next field of numByte bytes, unsigned; the position advances past it.
    std::uint32_t SenzaSegno(int numByte);
    // The next field read as signed: 2 and 4 bytes in two's complement (0x8000 -> -32768),
    // a single byte as it stands.
    double ConSegno(int numByte);

private:
    const Risposta &risposta_;
    int posizione_;
};

// Which copies receive a decoded value besides Valore.
enum Copia : unsigned {
    SoloValore = 0,
    Salvato = 1,        // ValoreSalvato
    File = 2,           // ValoreFile
    Memorizzato = 4,    // ValoreMemorizzato (layout B)
    TutteLeCopie = Salvato | File | Memorizzato,
};

template <class R>
void Memorizzo(R &record, double valore, unsigned copie)
{
    record.Valore = valore;
    if (copie & Salvato)
        record.ValoreSalvato = valore;
    if (copie & File)
        record.ValoreFile = valore;
    if constexpr (requires { record.ValoreMemorizzato; }) {
        if (copie & Memorizzato)
            record.ValoreMemorizzato = valore;
    }
}

// Elements primo..primo + numero - 1 of a vector set, each in its record's NumByte, signed,
// through the conversion (none when empty), into the named copies.
template <class Gruppo>
void LeggoVettore(LettoreRisposta &lettore, Gruppo &gruppo, int primo, int numero, unsigned copie,
                  const std::function<double(double)> &conversione = {})
{
    for (int i = primo; i < primo + numero; ++i) {
        auto &record = gruppo.at(std::size_t(i));
        const double grezzo = lettore.ConSegno(record.NumByte);
        Memorizzo(record, conversione ? conversione(grezzo) : grezzo, copie);
    }
}

} // namespace ecu
