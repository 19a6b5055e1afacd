#pragma once

// A screen's message line and the kind of message it shows. The screen decides on the kind,
// never on the words: a key missing from the language file, or two messages worded alike,
// leave the decision as it is. Every text of the line goes through here, so the kind is
// never older than the words.

#include "shell/Videate.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace shell {

template <typename Tipo>
class RigaMessaggio
{
public:
    explicit RigaMessaggio(QLabel &riga) : riga_(riga) {}

    // A failure or a warning, in red.
    void Avviso(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        MostroAvviso(riga_, testo);
        tipo_ = tipo;
    }
    // An instruction, a run's progress or its success, in black.
    void Testo(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        MostroTesto(riga_, testo);
        tipo_ = tipo;
    }
    // The words as they are set, colour untouched.
    void Scrivo(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        riga_.setText(testo);
        tipo_ = tipo;
    }
    void Pulisco() { Scrivo(QString()); }

    std::optional<Tipo> Mostrato() const { return tipo_; }
    bool Mostra(Tipo tipo) const { return tipo_ == tipo; }

private:
    QLabel &riga_;
    std::optional<Tipo> tipo_;
};

} // namespace shell
