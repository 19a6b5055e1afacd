#include "screens/archive/SceltaArchivio.h"

#include "files/NomiArchivio.h"

#include "platform/forms/Controls.h"
#include "platform/forms/TreeView.h"
#include "platform/forms/Units.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace screens {

namespace {

constexpr int Invio = platform::key::Return;
constexpr int Tab = platform::key::Tab;

// Levels of a node's path: 0 root, 1 fuel, 2 brand, 3 model, 4 ECU.
enum Livello { Radice, Carburante, Marca, Modello, Centralina, NomeSet };

QString Unito(const QStringList &parti)
{
    return parti.join(u'\\');
}

} // namespace

SceltaArchivio::SceltaArchivio(Controlli controlli, Opzioni opzioni) : c_(controlli), o_(std::move(opzioni))
{
    c_.albero.NodeClick = [this](const QString &chiave) {
        ClickNodo(chiave);
        Cambiata();
    };
    c_.albero.KeyPress = [this](int &tasto) {
        if (tasto != Invio)
            return;
        tasto = 0;
        if (!c_.albero.selectedKey().isEmpty()) {
            ClickNodo(c_.albero.selectedKey());
            Cambiata();
        }
    };
    c_.albero.GotFocus = [this] {
        if (o_.svuotoConAlbero && o_.segnalazione)
            o_.segnalazione->Svuoto();
    };
    platform::TextBox *caselle[] = {&c_.marca, &c_.modello, &c_.centralina, &c_.nome};
    for (platform::TextBox *t : caselle) {
        t->GotFocus = [this, t] {
            Suggerimento();
            t->setText(t->Text().trimmed());
        };
        t->KeyPress = [](int &tasto) {
            if (files::CarattereRifiutato(tasto))
                tasto = 0;
            else if (tasto == Invio)
                tasto = Tab;
        };
        QObject::connect(t, &QLineEdit::textEdited, t, [this, t] {
            if (t == &c_.nome)
                nomeDigitato_ = !c_.nome.Text().trimmed().isEmpty();
            Cambiata();
        });
    }
    // A box that loses the focus because the screen locks it (disabled while it held the
    // focus) is not left by the installer: the names below it stay.
    c_.marca.LostFocus = [this] {
        c_.marca.setText(c_.marca.Text().trimmed());
        if (c_.marca.isEnabled())
            SvuotoDa(Modello);
    };
    c_.modello.LostFocus = [this] {
        c_.modello.setText(c_.modello.Text().trimmed());
        if (c_.modello.isEnabled())
            SvuotoDa(Centralina);
    };
    c_.centralina.LostFocus = [this] {
        if (c_.centralina.isEnabled())
            LascioCentralina();
    };
    c_.nome.LostFocus = [this] { c_.nome.setText(c_.nome.Text().trimmed()); };
    c_.lista.GotFocus = [this] { Suggerimento(); };
    c_.lista.KeyPress = [](int &tasto) {
        if (tasto == Invio)
            tasto = Tab;
    };
    // The entry chosen, by a click or the arrow keys, is the name: what Open or Save then
    // takes is what the list highlights. A name typed that is not the highlighted entry's
    // takes the highlight away.
    c_.lista.Click = [this] {
        if (c_.lista.ListIndex() < 0)
            return;
        {
            const QSignalBlocker quieto(&c_.nome);
            c_.nome.setText(NomeDaVoce(c_.lista.Text()));
        }
        nomeDigitato_ = true;
        Cambiata();
    };
    c_.lista.DblClick = c_.lista.Click;
    c_.nome.Change = [this] {
        if (c_.lista.ListIndex() < 0 || NomeDaVoce(c_.lista.Text()) == c_.nome.Text().trimmed())
            return;
        const QSignalBlocker quieto(&c_.lista);
        c_.lista.clearSelection();
        c_.lista.setCurrentRow(-1);
    };
}

void SceltaArchivio::Cambiata() const
{
    if (o_.cambiata)
        o_.cambiata();
}

QString SceltaArchivio::NomeDaVoce(const QString &voce) const
{
    return o_.nomeDaVoce ? o_.nomeDaVoce(voce) : voce;
}

void SceltaArchivio::OrdineTab(QWidget &seguente)
{
    QWidget *ordine[] = {&c_.albero, &c_.marca, &c_.modello, &c_.centralina, &c_.nome, &c_.lista, &seguente};
    for (std::size_t i = 1; i < std::size(ordine); ++i)
        QWidget::setTabOrder(ordine[i - 1], ordine[i]);
}

void SceltaArchivio::Suggerimento()
{
    if (!o_.segnalazione)
        return;
    // Entering a box changes nothing a reason names: only the hint goes once a fuel folder is
    // chosen (a refusal the screen gave, then moving the focus to the box it names, stays).
    if (percorsoBase_.trimmed().isEmpty())
        o_.segnalazione->Scrivo(o_.suggerimento);
    else
        o_.segnalazione->Tolgo();
}

void SceltaArchivio::SvuotoDa(int livello)
{
    platform::TextBox *caselle[] = {&c_.marca, &c_.modello, &c_.centralina, &c_.nome};
    for (int i = livello; i <= NomeSet; ++i)
        if (i != NomeSet || !NomeTenuto())
            caselle[i - Marca]->setText(QString());
    c_.lista.Clear();
}

void SceltaArchivio::Azzero()
{
    percorsoBase_.clear();
    nomeDigitato_ = false;
    SvuotoDa(Marca);
}

void SceltaArchivio::ClickNodo(const QString &chiave)
{
    percorsoBase_.clear();
    const QString percorso = c_.albero.fullPath(chiave).trimmed();
    const QStringList parti = percorso.split(u'\\', Qt::SkipEmptyParts);
    for (int i = 0; i < parti.size() && i <= Centralina; ++i) {
        const QString &parte = parti[i];
        switch (i) {
        case Radice:
            if (!o_.tengoNomiConCarburante)
                SvuotoDa(Marca);
            percorsoBase_ = parte;
            break;
        case Carburante:
            if (!o_.tengoNomiConCarburante)
                SvuotoDa(Marca);
            percorsoBase_ += u'\\' + parte;
            break;
        case Marca:
            c_.marca.setText(parte);
            SvuotoDa(Modello);
            break;
        case Modello:
            c_.modello.setText(parte);
            SvuotoDa(Centralina);
            break;
        case Centralina: {
            c_.centralina.setText(parte);
            const bool tenuto = NomeTenuto();
            if (!tenuto)
                c_.nome.setText(QString());
            c_.lista.Clear();
            const QString nodo = Unito(parti.mid(0, Centralina + 1));
            if (o_.elenco)
                for (const QString &voce : o_.elenco(shell::PercorsoProgramma(nodo), true))
                    c_.lista.AddItem(voce);
            if (!tenuto && o_.ultimaCartella && o_.ultimoNome
                && nodo.compare(o_.ultimaCartella().trimmed(), Qt::CaseInsensitive) == 0)
                c_.nome.setText(o_.ultimoNome());
            break;
        }
        }
    }
    if (!o_.radiceComeBase && parti.size() <= Radice + 1)
        percorsoBase_.clear();
    if (o_.tengoNomiConCarburante && parti.size() <= Carburante + 1) {
        c_.lista.Clear();
        ElencoCartellaDigitata();
    }
}

void SceltaArchivio::LascioCentralina()
{
    if (percorsoBase_.trimmed().isEmpty())
        return;
    const QString marca = c_.marca.Text().trimmed(), modello = c_.modello.Text().trimmed();
    const QString centralina = c_.centralina.Text().trimmed();
    if (marca.isEmpty() || modello.isEmpty()) {
        c_.lista.Clear();
        c_.marca.setText(QString());
        c_.modello.setText(QString());
        c_.centralina.setText(QString());
        return;
    }
    c_.lista.Clear();
    ElencoCartellaDigitata();
}

void SceltaArchivio::ElencoCartellaDigitata()
{
    const QString marca = c_.marca.Text().trimmed(), modello = c_.modello.Text().trimmed();
    const QString centralina = c_.centralina.Text().trimmed();
    if (percorsoBase_.trimmed().isEmpty() || marca.isEmpty() || modello.isEmpty() || centralina.isEmpty())
        return;
    // The folder of typed names is listed only when it is a folder of the archive.
    if (!files::NomeCartellaValido(marca) || !files::NomeCartellaValido(modello) || !files::NomeCartellaValido(centralina))
        return;
    const QString radice = shell::PercorsoProgramma(percorsoBase_.section(u'\\', 0, 0));
    const QString cartella = shell::PercorsoProgramma(Unito({percorsoBase_.trimmed(), marca, modello, centralina}));
    if (!files::CartellaNellaRadice(radice, cartella) || !QFileInfo(cartella).isDir() || !o_.elenco)
        return;
    for (const QString &voce : o_.elenco(cartella, false))
        c_.lista.AddItem(voce);
}

SceltaArchivio::Scelta SceltaArchivio::Verifico() const
{
    Scelta s;
    const QString base = percorsoBase_.trimmed();
    platform::TextBox *caselle[] = {&c_.marca, &c_.modello, &c_.centralina, &c_.nome};
    if (base.isEmpty())
        return s;
    for (platform::TextBox *t : caselle)
        if (t->Text().trimmed().isEmpty())
            return s;
    for (platform::TextBox *t : caselle) {
        const bool valido = t == &c_.nome ? files::NomeSetValido(t->Text()) : files::NomeCartellaValido(t->Text());
        if (!valido) {
            s.esito = Esito::NomeNonValido;
            s.campo = t;
            return s;
        }
    }
    s.cartella = Unito({base, c_.marca.Text().trimmed(), c_.modello.Text().trimmed(), c_.centralina.Text().trimmed()});
    s.nome = c_.nome.Text().trimmed();
    const QString radice = shell::PercorsoProgramma(base.section(u'\\', 0, 0));
    if (!files::CartellaNellaRadice(radice, shell::PercorsoProgramma(s.cartella))) {
        s.esito = Esito::FuoriArchivio;
        s.campo = &c_.marca;
        return s;
    }
    s.esito = Esito::Scelta;
    return s;
}

QString SceltaArchivio::TestoRifiuto(const Scelta &scelta, const QString &sezione, const char *chiaveNome,
                                     const char *chiaveFuori) const
{
    const platform::TextBox *caselle[] = {&c_.marca, &c_.modello, &c_.centralina, &c_.nome};
    const auto casella = std::find(std::begin(caselle), std::end(caselle), scelta.campo);
    const QString etichetta = casella == std::end(caselle)
                                  ? QString()
                                  : shell::LeggoTesto(sezione, QStringLiteral("LABSF.%1").arg(casella - std::begin(caselle)))
                                        .remove(u'&')
                                        .trimmed();
    if (scelta.esito == Esito::FuoriArchivio)
        return shell::CompongoTesto(sezione, QString::fromLatin1(chiaveFuori),
            {etichetta, shell::PercorsoMostrato(shell::PercorsoProgramma(scelta.cartella))});
    return shell::CompongoTesto(sezione, QString::fromLatin1(chiaveNome), {etichetta, scelta.campo ? scelta.campo->Text() : QString()});
}

} // namespace screens
