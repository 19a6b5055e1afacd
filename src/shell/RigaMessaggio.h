#pragma once

// A screen's message line and the kind of message it shows. Whoever writes the line decides on
// the kind, never on the words: a key missing from the language file, or two messages worded
// alike, leave the decision as it is. Every text of the line goes through here, so the kind is
// never older than the words.
//
// A line with more than one writer (the screen, and a part of the screens' kit it lends the
// line to) is written by each with its own kind: the screen through its RigaMessaggio, the
// part through the ParteRiga the screen gives it (Parte). A writer empties the line only while
// it shows that writer's kind (Tolgo), so a message another wrote stays.

#include "shell/Videate.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace shell {

namespace detail {

// What every writer of one line shares: the label and the kind of what it shows.
struct StatoRiga
{
    enum class Colore { Avviso, Testo, Invariato };

    QLabel &riga;
    std::optional<long long> tipo;

    void Scrivo(Colore colore, const QString &testo, std::optional<long long> nuovo)
    {
        if (colore == Colore::Avviso)
            MostroAvviso(riga, testo);
        else if (colore == Colore::Testo)
            MostroTesto(riga, testo);
        else
            riga.setText(testo);
        // A line that shows nothing shows no one's message.
        tipo = testo.isEmpty() ? std::nullopt : nuovo;
    }
};

} // namespace detail

// One writer's share of a line: what it writes carries its kind, and it empties the line only
// while that kind is the one shown.
class ParteRiga
{
public:
    void Avviso(const QString &testo) const { stato_->Scrivo(C::Avviso, testo, tipo_); }
    void Testo(const QString &testo) const { stato_->Scrivo(C::Testo, testo, tipo_); }
    void Scrivo(const QString &testo) const { stato_->Scrivo(C::Invariato, testo, tipo_); }
    bool Mostrata() const { return stato_->tipo == tipo_; }
    // Empties the line when it shows this writer's message; true when it did.
    bool Tolgo() const
    {
        if (!Mostrata())
            return false;
        stato_->Scrivo(C::Invariato, QString(), std::nullopt);
        return true;
    }
    // Empties the line whoever wrote it: a rule of the writer's about the line as such.
    void Svuoto() const { stato_->Scrivo(C::Invariato, QString(), std::nullopt); }

private:
    using C = detail::StatoRiga::Colore;
    template <typename>
    friend class RigaMessaggio;
    ParteRiga(detail::StatoRiga &stato, long long tipo) : stato_(&stato), tipo_(tipo) {}

    detail::StatoRiga *stato_;
    long long tipo_;
};

template <typename Tipo>
class RigaMessaggio
{
public:
    explicit RigaMessaggio(QLabel &riga) : stato_{riga, std::nullopt} {}
    RigaMessaggio(const RigaMessaggio &) = delete;
    RigaMessaggio &operator=(const RigaMessaggio &) = delete;

    // A failure or a warning, in red.
    void Avviso(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        stato_.Scrivo(C::Avviso, testo, Codice(tipo));
    }
    // An instruction, a run's progress or its success, in black.
    void Testo(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        stato_.Scrivo(C::Testo, testo, Codice(tipo));
    }
    // The words as they are set, colour untouched.
    void Scrivo(const QString &testo, std::optional<Tipo> tipo = std::nullopt)
    {
        stato_.Scrivo(C::Invariato, testo, Codice(tipo));
    }
    void Pulisco() { Scrivo(QString()); }
    // Empties the line only while it shows a message of kind tipo; true when it did.
    bool Tolgo(Tipo tipo) { return Parte(tipo).Tolgo(); }

    std::optional<Tipo> Mostrato() const
    {
        return stato_.tipo ? std::optional<Tipo>(static_cast<Tipo>(*stato_.tipo)) : std::nullopt;
    }
    bool Mostra(Tipo tipo) const { return stato_.tipo == Codice(tipo); }

    // The share of the line of a writer whose messages are of kind tipo.
    ParteRiga Parte(Tipo tipo) { return ParteRiga(stato_, *Codice(tipo)); }

private:
    using C = detail::StatoRiga::Colore;
    static std::optional<long long> Codice(std::optional<Tipo> tipo)
    {
        return tipo ? std::optional<long long>(static_cast<long long>(*tipo)) : std::nullopt;
    }

    detail::StatoRiga stato_;
};

} // namespace shell
