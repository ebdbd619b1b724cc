// The built-in answers, keyed by topic. The order is part of the lookup: the
// whole-phrase pass returns the first key that matches, so keep new rows where
// they belong rather than at the end.
#include "engine/knowledge.h"

namespace nerio {

namespace {

constexpr std::array<EntreeConnaissance, 158> TABLE{{
    {"escobar",
     "Pablo Escobar, chef du cartel de Medellín, est mort le 2 décembre 1993 à Medellín, abattu par la "
     "police colombienne. Il avait 44 ans. Il a été l'un des criminels les plus riches de l'histoire."},
    {"hitler",
     "Adolf Hitler s'est suicidé le 30 avril 1945 dans son bunker à Berlin. Il avait 56 ans. Chancelier de "
     "l'Allemagne à partir de 1933, il a déclenché la Seconde Guerre mondiale et organisé la Shoah."},
    {"napoleon_bonaparte",
     "Napoléon Bonaparte est mort le 5 mai 1821 sur l'île de Sainte-Hélène. Il avait 51 ans. Empereur des "
     "Français (1804-1814), il a conquis la plupart de l'Europe. Il a instauré le Code civil."},
    {"lincoln",
     "Abraham Lincoln, 16e président des États-Unis, a été abattu par John Wilkes Booth le 14 avril 1865 au "
     "théâtre Ford de Washington. Il est mort le lendemain, à 56 ans. Il avait proclamé l'émancipation des "
     "esclaves en 1863."},
    {"kennedy",
     "John F. Kennedy, 35e président des États-Unis, a été assassiné le 22 novembre 1963 à Dallas. Il avait "
     "46 ans. Lee Harvey Oswald a été arrêté pour le meurtre."},
    {"marilyn_monroe",
     "Marilyn Monroe est morte le 4 août 1962 à Los Angeles, d'une surdose de barbituriques. Elle avait 36 "
     "ans. Icône d'Hollywood, elle a joué dans « Certains l'aiment chaud » (1959)."},
    {"elvis_presley",
     "Elvis Presley, le « King » du rock 'n' roll, est mort le 16 août 1977 à Graceland, à Memphis. Il avait "
     "42 ans. Il a vendu des centaines de millions de disques. 🎸"},
    {"freddie_mercury",
     "Freddie Mercury, le chanteur de Queen, est mort le 24 novembre 1991 à Londres, des suites du sida. Il "
     "avait 45 ans. Il a écrit « Bohemian Rhapsody » (1975)."},
    {"princesse_diana",
     "La princesse Diana est morte le 31 août 1997 dans un accident de voiture sous le pont de l'Alma, à "
     "Paris. Elle avait 36 ans. Elle avait épousé le prince Charles en 1981."},
    {"michael_jackson_mort",
     "Michael Jackson est mort le 25 juin 2009 à Los Angeles, d'une surdose de propofol. Il avait 50 ans. En "
     "2025, son album « Thriller » (1982) restait le plus vendu de l'histoire."},
    {"steve_jobs",
     "Steve Jobs, cofondateur d'Apple en 1976, est mort le 5 octobre 2011 à Palo Alto d'un cancer du "
     "pancréas. Il avait 56 ans. Il a lancé l'iPod (2001), l'iPhone (2007) et l'iPad (2010)."},
    {"albert_einstein_mort",
     "Albert Einstein est mort le 18 avril 1955 à Princeton, aux États-Unis, d'une rupture d'anévrisme. Il "
     "avait 76 ans. Le prix Nobel de physique de 1921 lui a été remis en 1922."},
    {"newton_mort",
     "Isaac Newton est mort le 31 mars 1727 à Londres. Il avait 84 ans. Il repose à l'abbaye de "
     "Westminster."},
    {"da_vinci_mort",
     "Léonard de Vinci est mort le 2 mai 1519 au Clos Lucé, à Amboise. Il avait 67 ans. Il vivait en France "
     "depuis 1516, invité par François Ier."},
    {"gandhi",
     "Gandhi a été assassiné le 30 janvier 1948 à New Delhi par Nathuram Godse. Il avait 78 ans. Par la "
     "non-violence, il a mené l'Inde à l'indépendance en 1947."},
    {"mandela",
     "Nelson Mandela est mort le 5 décembre 2013 à Johannesburg, à 95 ans. Emprisonné 27 ans, il a été "
     "libéré en 1990 et élu premier président noir de l'Afrique du Sud en 1994. Prix Nobel de la paix 1993."},
    {"martin_luther_king",
     "Martin Luther King a été assassiné le 4 avril 1968 à Memphis. Il avait 39 ans. Son discours « I have a "
     "dream » date du 28 août 1963, et il a reçu le prix Nobel de la paix en 1964."},
    {"churchill",
     "Winston Churchill est mort le 24 janvier 1965 à Londres, à 90 ans. Premier ministre britannique de "
     "1940 à 1945 puis de 1951 à 1955, il a mené le Royaume-Uni pendant la Seconde Guerre mondiale. Prix "
     "Nobel de littérature 1953."},
    {"staline",
     "Joseph Staline est mort le 5 mars 1953 près de Moscou, d'une hémorragie cérébrale. Il avait 74 ans. "
     "Secrétaire général du Parti communiste dès 1922, il n'est devenu le seul maître de l'URSS que vers "
     "1929, au terme d'une lutte pour la succession de Lénine."},
    {"lenine",
     "Lénine est mort le 21 janvier 1924 à Gorki, près de Moscou, à 53 ans. Il a mené la révolution "
     "d'Octobre 1917 et fondé l'URSS en 1922. Son corps embaumé repose dans un mausolée sur la place Rouge."},
    {"caesar",
     "Jules César a été assassiné à Rome le 15 mars 44 av. J.-C., aux ides de mars, de 23 coups de poignard. "
     "Il avait 55 ans. Il avait conquis la Gaule entre 58 et 50 av. J.-C."},
    {"cleopatre",
     "Cléopâtre VII, dernière reine d'Égypte, est morte en août 30 av. J.-C. à Alexandrie, à 39 ans. Selon "
     "la tradition, elle s'est fait mordre par un aspic. Elle a été l'alliée de César puis de Marc Antoine."},
    {"jeanne_darc",
     "Jeanne d'Arc a été brûlée vive à Rouen le 30 mai 1431, à 19 ans. Elle avait délivré Orléans en 1429 et "
     "fait sacrer Charles VII à Reims. Elle a été canonisée en 1920."},
    {"louis_xiv",
     "Louis XIV, le Roi-Soleil, a régné de 1643 à 1715 : 72 ans, le plus long règne de l'histoire de France. "
     "Il est mort le 1er septembre 1715 à Versailles, à 76 ans. ☀️"},
    {"napoleon_1er",
     "Napoléon Ier a été sacré empereur le 2 décembre 1804 à Notre-Dame de Paris. Il a gagné la bataille "
     "d'Austerlitz le 2 décembre 1805 et perdu celle de Waterloo le 18 juin 1815. Il a abdiqué deux fois, en "
     "1814 et en 1815."},
    {"de_gaulle",
     "Charles de Gaulle a lancé l'appel du 18 juin 1940 depuis Londres. Il a fondé la Ve République en 1958 "
     "et l'a présidée de 1959 à 1969. Il est mort le 9 novembre 1970 à Colombey-les-Deux-Églises, à 79 ans."},
    {"mitterrand",
     "François Mitterrand a été président de la République de 1981 à 1995, pendant deux septennats. Sous sa "
     "présidence, la peine de mort a été abolie en 1981. Il est mort le 8 janvier 1996 à Paris, à 79 ans."},
    {"chirac",
     "Jacques Chirac a été président de la République de 1995 à 2007, après avoir été maire de Paris de 1977 "
     "à 1995. En 2003, il s'est opposé à la guerre en Irak. Il est mort le 26 septembre 2019 à Paris, à 86 "
     "ans."},
    {"obama",
     "Barack Obama a été le 44e président des États-Unis, de 2009 à 2017, et le premier président "
     "afro-américain. Il a reçu le prix Nobel de la paix en 2009. Il est né le 4 août 1961 à Honolulu, à "
     "Hawaï."},
    {"trump",
     "Donald Trump est né le 14 juin 1946 à New York. Il a été le 45e président des États-Unis, de 2017 à "
     "2021. Réélu en novembre 2024, il est redevenu président le 20 janvier 2025, comme 47e président."},
    {"biden",
     "Joe Biden est né le 20 novembre 1942 à Scranton, en Pennsylvanie. Il a été le 46e président des "
     "États-Unis, de 2021 à 2025. Il avait été le vice-président de Barack Obama de 2009 à 2017."},
    {"putin",
     "Vladimir Poutine est né le 7 octobre 1952 à Leningrad. Ancien officier du KGB, il a pris la tête de la "
     "Russie en 1999, puis l'a dirigée comme président (2000-2008, puis à partir de 2012) ou comme Premier "
     "ministre. En février 2022, il a lancé l'invasion de l'Ukraine. En mars 2024, il a été réélu pour un "
     "cinquième mandat présidentiel."},
    {"jesus",
     "Jésus de Nazareth est né vers 4 av. J.-C. en Judée. Il a été crucifié à Jérusalem vers l'an 30, sous "
     "Ponce Pilate. Il est la figure centrale du christianisme, qui comptait environ 2,3 milliards de "
     "fidèles en 2020, selon le Pew Research Center."},
    {"mahomet",
     "Mahomet, le prophète de l'islam, est né vers 570 à La Mecque. Son départ pour Médine en 622, l'Hégire, "
     "marque le début du calendrier musulman. Il est mort à Médine en 632."},
    {"bouddha",
     "Siddhartha Gautama, le Bouddha, a vécu dans le nord de l'Inde vers le Ve siècle av. J.-C. Prince "
     "devenu ascète, il aurait atteint l'Éveil sous un figuier à Bodhgaya. Il serait mort à 80 ans à "
     "Kushinagar."},
    {"confucius",
     "Confucius (551-479 av. J.-C.) est un philosophe chinois né dans l'État de Lu. Ses enseignements, "
     "réunis dans les « Entretiens », ont marqué la Chine pendant plus de deux mille ans."},
    {"socrate_mort",
     "Socrate est mort en 399 av. J.-C. à Athènes, condamné à boire la ciguë pour impiété et corruption de "
     "la jeunesse. Il avait environ 70 ans. Son disciple Platon a raconté ses derniers instants dans le « "
     "Phédon »."},
    {"platon_mort",
     "Platon est mort vers 348 av. J.-C. à Athènes, à environ 80 ans. Élève de Socrate, il avait fondé "
     "l'Académie vers 387 av. J.-C."},
    {"aristote_mort",
     "Aristote est mort en 322 av. J.-C. à Chalcis, sur l'île d'Eubée, à 62 ans. Élève de Platon et "
     "précepteur d'Alexandre le Grand, il avait fondé le Lycée à Athènes en 335 av. J.-C."},
    {"revolution_francaise_date",
     "La Révolution française a commencé en 1789, avec la prise de la Bastille le 14 juillet. La monarchie a "
     "été abolie le 21 septembre 1792, et Louis XVI guillotiné le 21 janvier 1793. Elle s'achève en 1799 "
     "avec le coup d'État de Bonaparte."},
    {"guerre_14_18",
     "La Première Guerre mondiale a duré du 28 juillet 1914 au 11 novembre 1918. 17 millions de morts."},
    {"guerre_39_45",
     "La Seconde Guerre mondiale a duré du 1 septembre 1939 au 2 septembre 1945. 70 millions de morts."},
    {"chute_berlin_mur",
     "Le mur de Berlin est tombé dans la nuit du 9 au 10 novembre 1989. Construit en août 1961, il "
     "encerclait Berlin-Ouest sur 155 km et le séparait de Berlin-Est et du reste de la RDA. L'Allemagne a "
     "été réunifiée le 3 octobre 1990."},
    {"bombe_atomique_date",
     "La première bombe atomique a explosé le 16 juillet 1945 au Nouveau-Mexique, lors de l'essai Trinity. "
     "Les États-Unis ont bombardé Hiroshima le 6 août 1945 et Nagasaki le 9 août. Entre 110 000 et 210 000 "
     "personnes en sont mortes avant la fin de 1945."},
    {"premier_homme_lune",
     "Neil Armstrong a été le premier homme à marcher sur la Lune, le 21 juillet 1969 à 2 h 56 (heure "
     "universelle), lors de la mission Apollo 11. Buzz Aldrin l'a rejoint une vingtaine de minutes plus "
     "tard. « C'est un petit pas pour l'homme, un bond de géant pour l'humanité. » 🌕"},
    {"debarquement_date",
     "Le débarquement de Normandie a eu lieu le 6 juin 1944, le « Jour J ». Environ 132 000 soldats alliés "
     "sont arrivés par la mer sur cinq plages, d'Utah à Sword, et 156 000 en comptant les troupes "
     "aéroportées. C'était le début de l'opération Overlord."},
    {"independance_usa",
     "La Déclaration d'indépendance des États-Unis a été adoptée le 4 juillet 1776 à Philadelphie. Rédigée "
     "surtout par Thomas Jefferson, elle proclamait l'indépendance de treize colonies britanniques. La "
     "Grande-Bretagne l'a reconnue en 1783 par le traité de Paris. 🇺🇸"},
    {"chute_rome_date",
     "L'Empire romain d'Occident est tombé en 476, quand le chef germain Odoacre a déposé le dernier "
     "empereur, Romulus Augustule. L'Empire d'Orient, ou byzantin, a duré jusqu'à la prise de Constantinople "
     "par les Ottomans en 1453."},
    {"peste_noire_date",
     "La peste noire a frappé l'Europe de 1347 à 1352. Elle a tué entre 30 et 50\u202f% des Européens, soit "
     "25 à 50 millions de personnes. Elle était due à la bactérie Yersinia pestis, transmise par les puces "
     "des rats."},
    {"premiere_guerre_mondiale_date",
     "La Première Guerre mondiale a commencé le 28 juillet 1914, un mois après l'assassinat de l'archiduc "
     "François-Ferdinand à Sarajevo. L'armistice a été signé le 11 novembre 1918 à Rethondes. Le traité de "
     "Versailles a suivi le 28 juin 1919."},
    {"revolution_russe",
     "La révolution russe de 1917 s'est faite en deux temps : en février, le tsar Nicolas II a abdiqué ; en "
     "octobre, les bolcheviks de Lénine ont pris le pouvoir. La révolution d'Octobre correspond au 7 "
     "novembre 1917 de notre calendrier. L'URSS a été fondée en 1922."},
    {"traite_negriere_date",
     "La traite atlantique a déporté environ 12,5 millions d'Africains vers les Amériques, du XVIe au XIXe "
     "siècle. Le Royaume-Uni a interdit la traite en 1807. La France a aboli l'esclavage en 1848."},
    {"chute_urss",
     "L'URSS a été dissoute le 26 décembre 1991, au lendemain de la démission de Mikhaïl Gorbatchev. Elle a "
     "laissé place à 15 États indépendants, dont la Russie et l'Ukraine."},
    {"terre",
     "La Terre s'est formée il y a environ 4,54 milliards d'années. Elle mesure 12 742 km de diamètre et "
     "fait le tour du Soleil en 365,25 jours. C'est la seule planète connue à abriter la vie. 🌍"},
    {"soleil",
     "Le Soleil est une étoile âgée d'environ 4,6 milliards d'années. Son diamètre de 1,39 million de km "
     "fait 109 fois celui de la Terre, et sa surface atteint 5 500\u202f°C. Sa lumière met 8 minutes et 20 "
     "secondes pour nous parvenir. ☀️"},
    {"lune",
     "La Lune est le seul satellite naturel de la Terre, à 384 400 km en moyenne. Elle mesure 3 474 km de "
     "diamètre et fait le tour de la Terre en 27,3 jours. Douze astronautes y ont marché entre 1969 et 1972. "
     "🌙"},
    {"eau", "L'eau (H₂O) bout à 100°C et gèle à 0°C. Les océans couvrent 71% de la Terre."},
    {"lumiere",
     "La lumière se propage dans le vide à 299 792 458 m/s, soit environ 300 000 km/s. Elle met 8 minutes à "
     "venir du Soleil et 1,3 seconde à venir de la Lune. La lumière visible va d'environ 400 à 700 "
     "nanomètres de longueur d'onde."},
    {"gravite",
     "La gravité attire les masses entre elles. Sur Terre, elle imprime aux corps qui tombent une "
     "accélération de 9,81 m/s². Newton l'a décrite en 1687, et Einstein l'a expliquée en 1915 comme une "
     "courbure de l'espace-temps."},
    {"atome",
     "L'atome est formé d'un noyau de protons et de neutrons entouré d'électrons. Il mesure environ 0,1 "
     "nanomètre, et son noyau est 100 000 fois plus petit. En 2025, on connaissait 118 éléments chimiques, "
     "dont les quatre derniers ont été nommés en 2016."},
    {"population_monde",
     "La population mondiale a dépassé 8 milliards d'habitants le 15 novembre 2022, selon l'ONU. En 2023, "
     "l'Inde est devenue le pays le plus peuplé, devant la Chine ; chacune comptait alors plus de 1,4 "
     "milliard d'habitants."},
    {"nombre_pays",
     "Le monde compte 195 pays : les 193 États membres de l'ONU et 2 États observateurs, le Vatican et la "
     "Palestine. Le plus grand est la Russie (17,1 millions de km²), le plus petit le Vatican (0,44 km²)."},
    {"langues_monde",
     "En 2025, Ethnologue recensait plus de 7 100 langues vivantes. L'anglais était la plus parlée, avec "
     "près de 1,5 milliard de locuteurs, et le mandarin avait le plus de locuteurs natifs, près d'un "
     "milliard. Plus de 40\u202f% des langues sont menacées de disparition."},
    {"internet",
     "Internet est né d'ARPANET, qui a transmis son premier message le 29 octobre 1969. Le protocole TCP/IP "
     "a été adopté le 1er janvier 1983, et Tim Berners-Lee a inventé le Web au CERN en 1989. En 2025, "
     "environ 6 milliards de personnes l'utilisaient, soit les trois quarts de l'humanité, selon l'UIT. 🌐"},
    {"python",
     "Python est un langage de programmation créé par Guido van Rossum et publié en 1991. Il doit son nom "
     "aux Monty Python. Simple à lire, il domine la science des données et l'IA. 🐍"},
    {"javascript",
     "JavaScript a été créé en 1995 par Brendan Eich chez Netscape, en 10 jours. C'est le langage des pages "
     "web, exécuté par tous les navigateurs, et aussi côté serveur avec Node.js (2009). Il est normalisé "
     "sous le nom d'ECMAScript."},
    {"ia",
     "L'intelligence artificielle (IA) permet aux machines d'apprendre et de raisonner. Le terme est né en "
     "1956 à la conférence de Dartmouth. Depuis les années 2010, l'apprentissage profond a fait exploser ses "
     "capacités. 🤖"},
    {"chatgpt",
     "ChatGPT est un assistant conversationnel lancé par OpenAI le 30 novembre 2022. Il a atteint 100 "
     "millions d'utilisateurs en deux mois environ, un record à l'époque. Il repose sur les grands modèles "
     "de langage GPT. En octobre 2025, il comptait 800 millions d'utilisateurs par semaine."},
    {"blockchain",
     "La blockchain est un registre partagé et très difficile à falsifier, où chaque bloc est lié au "
     "précédent par une empreinte cryptographique. Elle est apparue en 2009 avec le Bitcoin. Ethereum (2015) "
     "y a ajouté les contrats intelligents."},
    {"bitcoin",
     "Le Bitcoin est la première cryptomonnaie, lancée le 3 janvier 2009 par le mystérieux Satoshi Nakamoto. "
     "Il ne pourra jamais exister plus de 21 millions de bitcoins. Le 22 mai 2010, 10 000 bitcoins ont payé "
     "deux pizzas. ₿"},
    {"cybersecurite",
     "La cybersécurité protège les systèmes et les données contre les attaques. L'hameçonnage (phishing) est "
     "la méthode d'attaque la plus répandue. Selon Microsoft (2019), la double authentification bloque plus "
     "de 99\u202f% des piratages de comptes automatisés. 🔒"},
    {"naruto",
     "Naruto est un manga de Masashi Kishimoto, publié de 1999 à 2014 dans le Weekly Shōnen Jump, puis réuni "
     "en 72 tomes. En 2020, il s'était vendu à plus de 250 millions d'exemplaires. Il suit un jeune ninja "
     "qui rêve de devenir Hokage. 🍥"},
    {"one_piece",
     "One Piece est un manga d'Eiichirō Oda publié depuis 1997. En mars 2026, il a dépassé 600 millions "
     "d'exemplaires publiés, un record pour un manga. Luffy et son équipage cherchent le trésor légendaire "
     "de Gol D. Roger. 🏴‍☠️"},
    {"dragon_ball",
     "Dragon Ball est un manga d'Akira Toriyama, publié de 1984 à 1995 en 42 tomes. Il suit Son Goku, de son "
     "enfance à ses combats contre Freezer et Cell. Toriyama est mort le 1er mars 2024, à 68 ans."},
    {"hunter_x_hunter",
     "Hunter × Hunter est un manga de Yoshihiro Togashi, publié depuis 1998 avec de longues pauses. Il suit "
     "Gon Freecss, un garçon qui veut devenir Hunter pour retrouver son père. En 2024, la série comptait 38 "
     "tomes."},
    {"star_wars",
     "Star Wars est une saga créée par George Lucas, dont le premier film est sorti le 25 mai 1977. Elle "
     "compte neuf films principaux, d'« Un nouvel espoir » à « L'Ascension de Skywalker » (2019). Disney a "
     "racheté Lucasfilm en 2012 pour 4 milliards de dollars."},
    {"marvel",
     "Marvel est né en 1939 sous le nom de Timely Comics. Stan Lee, Jack Kirby et Steve Ditko y ont créé "
     "Spider-Man, les X-Men et les Avengers dans les années 1960. Disney a racheté Marvel en 2009 pour 4 "
     "milliards de dollars, et « Avengers: Endgame » (2019) a rapporté près de 2,8 milliards."},
    {"cinema",
     "Le cinéma est né le 28 décembre 1895 à Paris, avec la première projection publique payante des frères "
     "Lumière. Le premier long métrage parlant, « Le Chanteur de jazz », est sorti en 1927. En 2025, « "
     "Avatar » (2009) restait le plus gros succès de l'histoire, avec plus de 2,9 milliards de dollars. 🎬"},
    {"musique",
     "La musique est l'une des plus anciennes pratiques humaines : la plus vieille flûte connue, en os, a "
     "environ 40 000 ans. Edison a inventé le phonographe, premier appareil à enregistrer et à restituer le "
     "son, en 1877. En 2024, le streaming a rapporté 69\u202f% des revenus de la musique enregistrée, selon "
     "l'IFPI. 🎵"},
    {"netflix",
     "Netflix a été fondé en 1997 par Reed Hastings et Marc Randolph, d'abord pour louer des DVD par la "
     "poste. Son service de streaming a démarré en 2007. Fin 2024, la plateforme comptait 301,6 millions "
     "d'abonnés dans plus de 190 pays."},
    {"youtube",
     "YouTube a été créé en février 2005 par trois anciens de PayPal, et sa première vidéo, « Me at the zoo "
     "», date du 23 avril 2005. Google l'a racheté en 2006 pour 1,65 milliard de dollars. En 2024, le site "
     "comptait environ 2,5 milliards d'utilisateurs par mois."},
    {"tiktok",
     "TikTok est une application de vidéos courtes lancée en 2016 par l'entreprise chinoise ByteDance, "
     "d'abord en Chine sous le nom de Douyin. Elle a absorbé Musical.ly en 2018. Elle a dépassé le milliard "
     "d'utilisateurs actifs par mois en septembre 2021."},
    {"minecraft",
     "Minecraft a été créé par le Suédois Markus Persson, dit Notch, et sa version complète est sortie en "
     "2011. Microsoft a racheté son studio, Mojang, en 2014 pour 2,5 milliards de dollars. En 2025, avec "
     "plus de 350 millions d'exemplaires vendus, c'était le jeu vidéo le plus vendu de l'histoire. ⛏️"},
    {"fortnite",
     "Fortnite est un jeu d'Epic Games sorti en 2017. Son mode Battle Royale, gratuit, lâche 100 joueurs sur "
     "une île jusqu'au dernier survivant. En mai 2020, Epic Games revendiquait 350 millions de joueurs "
     "inscrits."},
    {"gta",
     "Grand Theft Auto (GTA) est une série de jeux de Rockstar Games. Le premier épisode, sorti en 1997, a "
     "été développé par DMA Design, le studio écossais devenu Rockstar North. En novembre 2025, GTA V (2013) "
     "s'était vendu à plus de 215 millions d'exemplaires. Après deux reports, Rockstar a fixé la sortie de "
     "GTA VI au 19 novembre 2026."},
    {"league_of_legends",
     "League of Legends est un jeu en ligne de Riot Games sorti le 27 octobre 2009. Deux équipes de cinq "
     "champions s'y affrontent pour détruire le Nexus adverse. Son championnat du monde est l'un des plus "
     "grands événements de l'e-sport."},
    {"pokemon",
     "Pokémon est né au Japon le 27 février 1996 avec les jeux Rouge et Vert sur Game Boy, imaginés par "
     "Satoshi Tajiri. En 2024, c'était la franchise de divertissement la plus rentable au monde. La première "
     "génération comptait 151 Pokémon ; on en dénombrait 1 025 en 2024."},
    {"elden_ring",
     "Elden Ring est un jeu de FromSoftware sorti le 25 février 2022, dirigé par Hidetaka Miyazaki, dont "
     "l'univers a été écrit avec George R. R. Martin. Il a été élu jeu de l'année aux Game Awards 2022. En "
     "avril 2025, il avait dépassé 30 millions d'exemplaires vendus."},
    {"sport",
     "Le sport réduit les risques de maladies du cœur, de diabète et de dépression. L'OMS recommande aux "
     "adultes au moins 150 minutes d'activité modérée par semaine. Le football est le sport le plus "
     "populaire au monde : selon la FIFA, près de 1,5 milliard de personnes ont suivi la finale de la Coupe "
     "du monde 2022. ⚽"},
    {"sommeil",
     "Un adulte a besoin de 7 à 9 heures de sommeil par nuit, un adolescent de 8 à 10 heures. Le sommeil se "
     "déroule en cycles d'environ 90 minutes. Nous passons près d'un tiers de notre vie à dormir. 😴"},
    {"meditation",
     "La méditation consiste à entraîner son attention, souvent en se concentrant sur sa respiration. En "
     "1979, Jon Kabat-Zinn a fondé aux États-Unis le programme MBSR, qui a fait entrer la pleine conscience "
     "à l'hôpital. Quelques minutes par jour aident à réduire le stress et l'anxiété. 🧘"},
    {"climat",
     "En 2024, la Terre s'était réchauffée d'environ 1,3\u202f°C depuis l'ère préindustrielle, surtout à "
     "cause des gaz à effet de serre. L'accord de Paris (2015) vise à limiter la hausse bien en dessous de "
     "2\u202f°C, si possible à 1,5\u202f°C. L'année 2024, la plus chaude mesurée jusque-là, a été la "
     "première à dépasser 1,5\u202f°C. 🌡️"},
    {"biodiversite",
     "La biodiversité désigne la variété du vivant. Environ 2 millions d'espèces ont été décrites, mais il "
     "en existerait près de 8,7 millions. Selon l'IPBES (2019), un million d'espèces sont menacées "
     "d'extinction."},
    {"crepes",
     "Pour 15 crêpes : 250 g de farine, 4 œufs, 50 cl de lait, une pincée de sel et 50 g de beurre fondu. "
     "Mélange, laisse reposer 1 heure, puis cuis chaque crêpe 1 minute de chaque côté dans une poêle chaude. "
     "En France, on les mange à la Chandeleur, le 2 février. 🥞"},
    {"pizza",
     "Pour la pâte : 500 g de farine, 30 cl d'eau tiède, 7 g de levure, une cuillère à café de sel et deux "
     "d'huile d'olive, puis 1 heure de repos. Garnis de sauce tomate, de mozzarella et de basilic, et "
     "enfourne 10 à 15 minutes à 250\u202f°C. La pizza Margherita serait née à Naples en 1889. 🍕"},
    {"omelette",
     "Bats 3 œufs avec une pincée de sel et de poivre. Verse-les dans une poêle beurrée à feu moyen et "
     "laisse cuire 2 à 3 minutes en ramenant les bords vers le centre. Plie l'omelette en deux et sers-la "
     "baveuse. 🍳"},
    {"chien",
     "Le chien descend du loup et a été domestiqué il y a plus de 15 000 ans. Son odorat est 10 000 à 100 "
     "000 fois plus fin que le nôtre. Il vit en moyenne 10 à 13 ans. 🐕"},
    {"chat",
     "Le chat a été domestiqué il y a environ 10 000 ans au Proche-Orient. Il dort 12 à 16 heures par jour "
     "et vit en moyenne 13 à 17 ans. Il voit environ six fois mieux que nous dans la pénombre. 🐈"},
    {"baleine",
     "La baleine bleue est le plus grand animal ayant jamais existé : jusqu'à 30 mètres et plus de 150 "
     "tonnes. Son cœur pèse environ 180 kg. C'est un mammifère qui respire de l'air et allaite ses petits. "
     "🐋"},
    {"elephant",
     "L'éléphant d'Afrique est le plus grand animal terrestre : un mâle adulte pèse environ 6 tonnes, et les "
     "plus grands atteignent 10 tonnes et 4 mètres au garrot. Sa gestation dure environ 22 mois, un record "
     "chez les mammifères. Il vit jusqu'à 70 ans. 🐘"},
    {"lion", "Le lion est le roi des animaux. Rugit à 8 km."},
    {"requin",
     "Les requins existent depuis plus de 400 millions d'années, bien avant les dinosaures. On en connaît "
     "plus de 500 espèces, du requin-lanterne nain de 20 cm au requin-baleine de plus de 12 mètres. Ils "
     "tuent une dizaine de personnes par an au plus. 🦈"},
    {"abeille",
     "Une colonie d'abeilles compte jusqu'à 60 000 ouvrières autour d'une seule reine. Pour produire 1 kg de "
     "miel, elles butinent des millions de fleurs. Les abeilles pollinisent environ un tiers de ce que nous "
     "mangeons. 🐝"},
    {"anglais",
     "En 2025, l'anglais était la langue la plus parlée au monde, avec environ 1,5 milliard de locuteurs, "
     "dont près de 390 millions de natifs. Langue germanique enrichie de milliers de mots français après "
     "1066, il est langue officielle dans plus de 50 pays. 🇬🇧"},
    {"francais",
     "Selon le rapport de l'OIF publié en 2026, environ 396 millions de personnes parlent français sur les "
     "cinq continents. En 2025, il était langue officielle dans 26 pays environ, ainsi qu'à l'ONU. "
     "L'ordonnance de Villers-Cotterêts l'a imposé dans les actes officiels en 1539. 🇫🇷"},
    {"espagnol",
     "En 2025, l'espagnol comptait environ 520 millions de locuteurs natifs, selon l'Institut Cervantes. "
     "C'est la troisième langue maternelle du monde, après le mandarin et le hindi. Il est langue officielle "
     "dans 20 pays, et le Mexique est celui qui compte le plus d'hispanophones. 🇪🇸"},
    {"mandarin",
     "Le mandarin est la langue maternelle la plus parlée au monde : en 2025, il comptait près d'un milliard "
     "de locuteurs natifs. C'est une langue à quatre tons, écrite avec des milliers de caractères chinois. "
     "Il est langue officielle en Chine, à Taïwan et à Singapour."},
    {"arabe",
     "L'arabe est parlé par plus de 400 millions de personnes et il est langue officielle dans plus de 20 "
     "pays. Il s'écrit de droite à gauche avec un alphabet de 28 lettres. C'est la langue du Coran et l'une "
     "des six langues officielles de l'ONU."},
    {"japonais",
     "En 2025, le japonais était parlé par environ 123 millions de personnes. Il s'écrit avec trois systèmes "
     ": les kanjis, venus de Chine, et deux syllabaires de 46 signes, les hiraganas et les katakanas. 🇯🇵"},
    {"socrate",
     "On attribue à Socrate (vers 470-399 av. J.-C.) la formule « Je sais que je ne sais rien ». Ce "
     "philosophe athénien n'a rien écrit : on le connaît surtout par Platon. Sa méthode, la maïeutique, fait "
     "accoucher les esprits par des questions."},
    {"platon",
     "Platon (vers 428-348 av. J.-C.), élève de Socrate, a fondé l'Académie à Athènes. Dans l'allégorie de "
     "la caverne, il décrit des hommes qui prennent des ombres pour la réalité. Il a écrit « La République "
     "»."},
    {"descartes",
     "« Je pense, donc je suis. » René Descartes (1596-1650) l'a écrit en 1637 dans le « Discours de la "
     "méthode ». Philosophe et mathématicien, il a inventé la géométrie analytique et les coordonnées "
     "cartésiennes."},
    {"nietzsche",
     "« Dieu est mort » et « Ce qui ne me tue pas me rend plus fort » sont de Friedrich Nietzsche "
     "(1844-1900), philosophe allemand. Il a écrit « Ainsi parlait Zarathoustra » entre 1883 et 1885."},
    {"kant",
     "Emmanuel Kant (1724-1804), philosophe allemand de Königsberg, a publié la « Critique de la raison pure "
     "» en 1781. Sa morale repose sur l'impératif catégorique : agis seulement selon une règle que tu "
     "voudrais voir devenir universelle."},
    {"pi", "π = 3.14159... Nombre irrationnel."},
    {"pythagore",
     "Pythagore (vers 580-495 av. J.-C.) était un mathématicien et philosophe grec. Son théorème : dans un "
     "triangle rectangle, a² + b² = c², où c est l'hypoténuse. Exemple : 3² + 4² = 5²."},
    {"fibonacci",
     "La suite de Fibonacci commence par 0 et 1, et chaque nombre est la somme des deux précédents : 0, 1, "
     "1, 2, 3, 5, 8, 13, 21... Léonard de Pise l'a publiée en 1202. Le rapport entre deux termes voisins "
     "tend vers le nombre d'or, 1,618."},
    {"code_python",
     "Afficher un texte : print('Bonjour !'). Répéter : for i in range(5): print(i). Définir une fonction : "
     "def double(x): return x * 2"},
    {"code_javascript",
     "Afficher un texte : console.log('Bonjour !'). Déclarer une variable : let x = 5. Définir une fonction "
     ": const double = (x) => x * 2"},
    {"code_html",
     "<!DOCTYPE html><html><head><title>Ma page</title></head><body><h1>Bonjour !</h1></body></html>"},
    {"code_css", "body { background: #111; color: #fff; } h1 { font-size: 2em; text-align: center; }"},
    {"code_git", "git init, git add ., git commit -m 'msg', git push"},
    {"docker",
     "Docker, lancé en 2013, emballe une application et ses dépendances dans un conteneur léger qui tourne "
     "partout de la même façon. Un conteneur démarre en quelques secondes. Commandes de base : docker build, "
     "docker run, docker ps. 🐳"},
    {"wikipedia",
     "Wikipédia est une encyclopédie libre et gratuite lancée le 15 janvier 2001 par Jimmy Wales et Larry "
     "Sanger. En 2024, elle comptait plus de 60 millions d'articles dans plus de 300 langues, dont plus de "
     "2,5 millions en français."},
    {"google",
     "Google a été fondé le 4 septembre 1998 par Larry Page et Sergey Brin, deux étudiants de Stanford. Son "
     "moteur de recherche traite plusieurs milliards de requêtes par jour. Sa maison mère s'appelle Alphabet "
     "depuis 2015."},
    {"amazon",
     "Amazon a été fondé par Jeff Bezos le 5 juillet 1994 près de Seattle, d'abord comme librairie en ligne. "
     "C'est devenu un géant du commerce en ligne. En 2025, sa filiale AWS, lancée en 2006, restait le "
     "premier fournisseur de cloud au monde."},
    {"spotify",
     "Spotify est un service suédois de musique en streaming, fondé en 2006 par Daniel Ek et Martin "
     "Lorentzon et lancé en 2008. Fin 2025, il proposait plus de 100 millions de titres et comptait 751 "
     "millions d'utilisateurs par mois. 🎧"},
    {"discord",
     "Discord est une application de discussion vocale, vidéo et écrite lancée en mai 2015 par Jason Citron "
     "et Stan Vishnevskiy. D'abord pensée pour les joueurs, elle s'organise en serveurs et en salons. En "
     "2025, elle comptait plus de 200 millions d'utilisateurs actifs par mois."},
    {"einstein", "Einstein (1879-1955). Relativité. E=mc². Nobel 1921."},
    {"newton",
     "Isaac Newton (1643-1727) a découvert la gravitation universelle et formulé les lois du mouvement. Il a "
     "aussi inventé le calcul infinitésimal, en même temps que Leibniz. Ses « Principia » ont paru en 1687."},
    {"da_vinci",
     "Léonard de Vinci (1452-1519) a peint « La Joconde » et « La Cène ». Ingénieur et inventeur, il a "
     "laissé plus de 7 000 pages de carnets."},
    {"darwin",
     "Charles Darwin (1809-1882) a expliqué l'évolution des espèces par la sélection naturelle. Il a voyagé "
     "à bord du Beagle de 1831 à 1836, puis a publié « De l'origine des espèces » en 1859."},
    {"marie_curie",
     "Marie Curie (1867-1934) a découvert le polonium et le radium en 1898. Première femme à recevoir un "
     "prix Nobel, celui de physique en 1903, elle a aussi reçu le prix Nobel de chimie en 1911."},
    {"blague", "Pourquoi les plongeurs plongent en arrière ? Sinon ils tombent dans le bateau ! 😂"},
    {"blague_2", "Que dit un escargot sur le dos d'une tortue ? Raclette ! 🐌"},
    {"blague_3", "Qu'est-ce qu'un poisson qui parle ? Un canif ! 🐟"},
    {"univers",
     "L'Univers est né du Big Bang il y a environ 13,8 milliards d'années. L'Univers observable mesure "
     "environ 93 milliards d'années-lumière de diamètre et compte des centaines de milliards de galaxies. "
     "Son expansion s'accélère. 🌌"},
    {"mars",
     "Mars, la planète rouge, est la quatrième planète du Système solaire. Elle est environ deux fois plus "
     "petite que la Terre, et une journée y dure 24 h 39 min. Son volcan Olympus Mons culmine à près de 22 "
     "km, et le rover Perseverance a commencé à l'explorer en février 2021. 🔴"},
    {"jupiter",
     "Jupiter est la plus grande planète du Système solaire : 11 fois le diamètre de la Terre et 318 fois sa "
     "masse. Sa Grande Tache rouge est une tempête plus large que la Terre. En mars 2025, on lui connaissait "
     "95 lunes, dont Ganymède, la plus grande du Système solaire."},
    {"saturne",
     "Saturne est la deuxième plus grande planète du Système solaire, célèbre pour ses anneaux de glace et "
     "de roche. Sa densité est inférieure à celle de l'eau. En mars 2025, on lui connaissait 274 lunes, dont "
     "Titan. 🪐"},
    {"trou_noir_astrophysique",
     "Un trou noir est une région où la gravité est si forte que même la lumière ne peut s'en échapper. La "
     "première image d'un trou noir, celui de la galaxie M87, a été publiée le 10 avril 2019. Sagittarius "
     "A*, au centre de la Voie lactée, pèse 4 millions de fois le Soleil."},
    {"energie_solaire",
     "Le Soleil envoie à la Terre en une heure à peu près autant d'énergie que l'humanité en consomme en un "
     "an. En 2024, les panneaux photovoltaïques courants convertissaient 20 à 23\u202f% de la lumière en "
     "électricité. La première cellule solaire au silicium a été mise au point en 1954 aux laboratoires "
     "Bell. ☀️"},
    {"energie_nucleaire",
     "Une centrale nucléaire produit de l'électricité par la fission de l'uranium, presque sans émettre de "
     "CO₂. En 2024, la France en a tiré 67\u202f% de son électricité, avec 57 réacteurs. Les accidents de "
     "Tchernobyl (1986) et de Fukushima (2011) restent les plus graves. ⚛️"},
    {"voiture_electrique",
     "Une voiture électrique roule grâce à un moteur alimenté par une batterie, sans émission à "
     "l'échappement. Elle parcourt en général 300 à 600 km avec une charge. En 2024, plus de 17 millions de "
     "voitures électriques et hybrides rechargeables ont été vendues dans le monde, plus d'une voiture neuve "
     "sur cinq. ⚡"},
    {"qui_es_tu",
     "Je suis Neria, ton assistant IA personnel. Je coordonne Sefa pour la vidéo, Dravo pour le code et "
     "Ivrel pour la recherche."},
    {"tu_peux_faire_quoi",
     "Je peux : ouvrir des sites, créer du code, te donner des infos, faire des calculs, raconter des "
     "blagues..."},
    {"comment_tu_marche", "J'utilise une base de connaissances massive. Tu me parles, je te réponds !"},
    {"je_veux", "Dis-moi ce que tu veux, je suis là !"},
    {"aide_moi", "Je peux t'aider avec plein de choses ! Dis-moi quoi."},
    {"merci", "Avec plaisir ! 😊"},
    {"bonjour", "Salut ! Comment je peux t'aider ?"},
    {"au_revoir", "À bientôt ! 👋"},
    {"cuisine_francaise",
     "Le repas gastronomique des Français est inscrit au patrimoine immatériel de l'UNESCO depuis 2010. Ses "
     "classiques : bœuf bourguignon, coq au vin, ratatouille et quiche lorraine. La France produit plus de 1 "
     "000 fromages. 🥖"},
    {"cuisine_italienne",
     "La cuisine italienne repose sur des produits simples : pâtes, tomate, huile d'olive et parmesan. On "
     "compte plus de 300 formes de pâtes. Le 10 décembre 2025, l'UNESCO l'a inscrite tout entière au "
     "patrimoine culturel immatériel, après l'art du pizzaiolo napolitain en 2017. 🍝"},
    {"cuisine_japonaise",
     "La cuisine japonaise, le washoku, est inscrite au patrimoine immatériel de l'UNESCO depuis 2013. Ses "
     "plats phares : sushis, ramens, tempuras et soupe miso. Le riz et le poisson y tiennent une place "
     "centrale. 🍣"},
    {"cuisine_chinoise",
     "La cuisine chinoise compte huit grandes traditions régionales, dont celles du Sichuan, épicée, et du "
     "Guangdong, la cantonaise. On y trouve le canard laqué de Pékin, les raviolis et le riz cantonais. Les "
     "baguettes y sont utilisées depuis plus de 3 000 ans. 🥢"},
    {"cuisine_indienne",
     "La cuisine indienne est riche en épices : curcuma, cumin, cardamome et garam masala. Parmi ses plats "
     "connus figurent le poulet au beurre, le dal, le biryani et le naan ; le poulet tikka masala passe "
     "plutôt pour une création indo-britannique. L'Inde compte plus de végétariens que tout autre pays. 🍛"},
    {"cuisine_mexicaine",
     "La cuisine mexicaine traditionnelle est inscrite au patrimoine immatériel de l'UNESCO depuis 2010. "
     "Elle repose sur le maïs, les haricots et le piment. Ses classiques : tacos, enchiladas, guacamole et "
     "mole. 🌮"},
}};

}  // namespace

const std::array<EntreeConnaissance, 158>& KNOWLEDGE() {
  return TABLE;
}

}  // namespace nerio
