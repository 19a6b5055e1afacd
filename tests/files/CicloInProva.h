#pragma once
// The file cycle's failure table, shared by the tests of every offline editor: each case
// must leave the set open, its path shown, the edit pending and the old set's files as they
// were. An editor's test wraps the editor in an EditorInProva and runs the table on it.
#include "ecu/FileLavoro.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "shell/MsgBox1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace provaciclo {

// An editor as the table drives it.
class EditorInProva
{
public:
    virtual ~EditorInProva() = default;
    virtual void File() = 0;
    virtual bool Salva() = 0;
    virtual bool Esci() = 0;
    // Edits the value that goes to record RecordModificato() of the parameter member.
    virtual void Modifico(int valore) = 0;
    virtual int Valore() const = 0;
    virtual bool Cambiamenti() const = 0;
    virtual QString PercorsoMostrato() const = 0;
};

enum class Azione { File, Salva, Esci };
enum class Guasto { Nessuno, DialogoAnnullato, CopiaFallita, RicostruzioneFallita };

struct CasoCiclo
{
    const char *nome;
    Azione azione;
    QList<int> risposte;    // to the cycle's question
    Guasto guasto;
};

inline void PrintTo(const CasoCiclo &c, std::ostream *os)
{
    *os << c.nome;
}

// The case's name as a test name.
inline std::string NomeCaso(const ::testing::TestParamInfo<CasoCiclo> &info)
{
    std::string n = info.param.nome;
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

inline const std::vector<CasoCiclo> &CasiCiclo()
{
    using shell::Risposta::Annulla;
    using shell::Risposta::Chiuso;
    using shell::Risposta::Si;
    static const std::vector<CasoCiclo> casi = {
        {"Cancel at the FILE question", Azione::File, {Annulla}, Guasto::Nessuno},
        {"the FILE question closed", Azione::File, {Chiuso}, Guasto::Nessuno},
        {"Yes at FILE with the save dialog cancelled", Azione::File, {Si}, Guasto::DialogoAnnullato},
        {"Yes at FILE with a failed rebuild", Azione::File, {Si}, Guasto::RicostruzioneFallita},
        {"Cancel at the ESCI question", Azione::Esci, {Annulla}, Guasto::Nessuno},
        {"Yes at ESCI with the save dialog cancelled", Azione::Esci, {Si}, Guasto::DialogoAnnullato},
        {"SALVA with the dialog cancelled", Azione::Salva, {}, Guasto::DialogoAnnullato},
        {"SALVA with a failed copy", Azione::Salva, {}, Guasto::CopiaFallita},
        {"SALVA with a failed rebuild", Azione::Salva, {}, Guasto::RicostruzioneFallita},
    };
    return casi;
}

// What the case needs of its test: the open set, a folder for new sets, and the answers the
// dialog and the message box give.
struct ScenaCiclo
{
    files::FileTaratura set;
    QString cartella;
    QString *salvaCome;
    QList<int> *risposte;
};

inline QByteArray Contenuto(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one case on an editor that has the scene's set open and unchanged.
inline void ProvoCasoCiclo(const CasoCiclo &c, const ScenaCiclo &s, EditorInProva &e, int modificato)
{
    e.Modifico(modificato);
    ASSERT_TRUE(e.Cambiamenti()) << c.nome;
    QString destinazione = s.cartella + QStringLiteral("/NEW.F93");
    switch (c.guasto) {
    case Guasto::Nessuno:
        break;
    case Guasto::DialogoAnnullato:
        destinazione.clear();
        break;
    case Guasto::CopiaFallita:
        // The map member's name taken by a folder.
        QDir().mkpath(s.cartella + QStringLiteral("/NEW.A93"));
        break;
    case Guasto::RicostruzioneFallita:
        // A record no word can hold in the parameter file the editor read (the working copy
        // of an opened image): the copy and the writer pass, the image cannot be made.
        ecu::FileRecord(files::FileTaratura::Aperto(s.set.Immagine()).Parametri()).Scrivo(3000, "099999");
        break;
    }
    *s.salvaCome = destinazione;
    *s.risposte = c.risposte;
    const QByteArray immagine = Contenuto(s.set.Immagine()), parametri = Contenuto(s.set.Parametri()),
                     mappe = Contenuto(s.set.Mappe());

    bool esito = false;
    switch (c.azione) {
    case Azione::File:
        e.File();
        break;
    case Azione::Salva:
        esito = e.Salva();
        break;
    case Azione::Esci:
        esito = e.Esci();
        break;
    }
    EXPECT_FALSE(esito) << c.nome;
    EXPECT_EQ(files::stato().FileOffline, s.set.Immagine()) << c.nome;
    EXPECT_EQ(e.PercorsoMostrato(), s.set.Immagine()) << c.nome;
    EXPECT_EQ(e.Valore(), modificato) << c.nome;
    EXPECT_TRUE(e.Cambiamenti()) << c.nome << ": the edit is still pending";
    EXPECT_EQ(Contenuto(s.set.Immagine()), immagine) << c.nome;
    EXPECT_EQ(Contenuto(s.set.Parametri()), parametri) << c.nome;
    EXPECT_EQ(Contenuto(s.set.Mappe()), mappe) << c.nome;
    EXPECT_TRUE(s.risposte->isEmpty()) << c.nome << ": the question was asked";
}

} // namespace provaciclo
