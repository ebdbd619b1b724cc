#pragma once
// Emoji and symbols in one-line labels, measured and drawn from copies made
// once. The first time a colour emoji is drawn, the toolkit has to find the
// emoji font among all fonts, open it and decode a PNG for every glyph at
// every size; that used to be a third of the window's start-up. Each run of
// emoji is drawn once by the toolkit itself, kept (memory and a file in the
// data folder) with its metrics, and later starts draw the copy: the same
// pixels, without loading the font. Symbols drawn in one colour (the pen's)
// are measured from the copy but still drawn by the toolkit.
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <filesystem>
#include <string_view>

namespace nerio::app {

// Where the copies are kept between runs; none by default (memory only).
void definir_fichier_emoji(const std::filesystem::path& fichier);
// Writes the copies made since the file was read, if any (through a
// temporary file and a rename). Called once the window is up.
void enregistrer_emoji();
// How many entries (copies and font metrics) the bytes of a copies file
// give that pass their checks; none for a file that is not one. Touches no
// font and no cache: for the fuzz target.
int copies_lisibles(std::string_view octets);

// Forgets what memory holds (the file stays): a fresh start, for tests.
void oublier_emoji_en_memoire();
// Off, every text is measured and drawn by the toolkit alone: what the
// copies must reproduce, for tests.
void copies_emoji_actives(bool actives);

// True when `texte` holds a character the copies serve: arrows, symbols,
// dingbats and emoji.
bool a_des_emoji(const QString& texte);

// One line of `texte` in `police`, as the toolkit lays it out: the width
// of its glyphs' advances, and its ascent and descent (the emoji font's taller
// ones count where an emoji sits on the line).
struct MesureLigne {
  qreal largeur = 0;
  qreal ascent = 0;
  qreal descent = 0;
  int hauteur_police = 0;  // QFontMetrics(police).height()
};
MesureLigne mesurer_ligne(const QFont& police, const QString& texte, qreal dpr);

// The same as QPainter::drawText(zone, alignement, texte) for one line of
// left-to-right text, in the painter's pen and the given font.
void dessiner_ligne(QPainter& p, const QRect& zone, int alignement, const QFont& police,
                    const QString& texte);

}  // namespace nerio::app
