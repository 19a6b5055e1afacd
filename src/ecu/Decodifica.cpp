/*
 * Checks answer lengths, walks an answer field by field and applies the rounding and range rules
 * shared by decoding and writing. LettoreRisposta keeps one position that every field read moves
 * on, so fields must be read in the order they lie in the answer.
 */
#include "ecu/Decodifica.h"

#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"

#include <cmath>

namespace ecu {

double AttraversoFormato(double valore, const QString &formato)
{
    return shell::ConvertoTestoInNumero(platform::formatNumber(valore, formato, QStringLiteral(".")));
}

void RichiedoLunghezze(const Risposta &r, std::initializer_list<int> ammesse, const char *set)
{
    for (int l : ammesse) {
        if (r.Lunghezza() == l)
            return;
    }
    throw ErroreRisposta(std::string("wrong answer length for the ") + set + " set");
}

double CopiaArrotondata(const ParametroCentralina &record, int copia)
{
    // Halves go upward below zero too: 2.5 gives 3, but -2.5 gives -2.
    return std::floor((copia == 1 ? record.ValoreSalvato : record.Valore) + 0.5);
}

bool EntraNelCampo(double valore, int numByte)
{
    const double v = std::floor(valore + 0.5);
    // Any width other than 1 is judged as a signed word.
    return numByte == 1 ? (v >= 0 && v <= 255) : (v >= -32768 && v <= 32767);
}

std::uint32_t LettoreRisposta::SenzaSegno(int numByte)
{
    const std::uint32_t v = risposta_.SenzaSegno(posizione_, numByte);
    posizione_ += numByte;
    return v;
}

double LettoreRisposta::ConSegno(int numByte)
{
    const double v = SenzaSegno(numByte);
    switch (numByte) {
    case 2:
        return shell::ConvertoConSegno16(v);
    case 4:
        return shell::ConvertoConSegno32(v);
    default:
        return v;
    }
}

} // namespace ecu
