// The whole story as a player walks it. One step a line: "tap PATH" taps what the screen shows
// by its path of names; "use", "open", "combine" and "bar" work the item bar; "note", "diary"
// and "light" read what the player must know off the screen; "keypad" and "keyholes" put it to
// use; "in ROOM" checks where the player stands; "mark NAME" is a point where a test may quit
// and continue the saved game; "hint STEP" asks the item bar's help twice and checks that it
// names that step of the story, its nudge and then its answer, which the next lines follow.
#include "app/playthrough/Playthrough.h"

namespace play {

// Order is the rule to keep when editing this text, because a step counts on what earlier ones
// left behind, in the game and in the player's memory. The paper code has to be read by "note
// helppaper" before the first "keypad paper", and the same remembered code serves again when the
// house door is locked later. Likewise "diary diary" comes before "keypad pad", and "light" before
// "keyholes". Items chain by name too: "combine meat plate" is followed by "combine meat_plate
// wine", and the yard then uses meat_plate_wine, so dropping or moving one of these leaves the
// next without its item.
const std::string& storyRoute() {
    // The raw literal keeps each character as typed, line breaks included, and ends at the first
    // closing parenthesis directly followed by a double quote, so no step or note may hold that
    // pair. The text begins with a line break, which makes its first line empty and puts
    // "language" on the second, something to remember when matching a step's line number to this
    // list. The compiler checks nothing inside: a misspelt verb or path still builds and can show
    // up only once the route is parsed or played. Being a local static, the string is built on the
    // first call and once only, even if threads race to it.
    static const std::string route = R"(
language                      # the loader: the player's language
tap newbtn                    # the title: New Game
tap skipBtn                   # the letter, skipped
in House01
# --- the hook, the plane, the note and the keypad
hint hook                     # the help: something by the car
tap bg/hook                   # a hook beside the car
hint plane                    # the help: the plane in the tree, the hook
tap bg/btn02                  # round the house
in House11
tap bg/btn02                  # to the tree
in House12
tap bg/btn02                  # the paper plane high in the tree
in House12_0
use hook                      # the hook brings the plane down
in House12
tap bg/groundplane
open plane                    # the plane unfolds into a note
note helppaper                # six digits on the note
tap bg/btn01
tap bg/btn01
in House01
tap bg/lockbtn                # the keypad of the house door
in House01_0
keypad paper
in House01
tap bg/door1Btn               # into the house
in House02
mark hall
# --- the lighter and the first keys
tap bg/door2Btn               # the washroom
in House05
tap bg/lighter
tap bg/doorBtn
tap bg/btn02
in House06
tap bg/btn02
in House07
tap bg/btn02
in House08
tap bg/doorbtn                # the upstairs washroom
in House22
tap bg/btn02
in House22_0
tap bg/key                    # key0
tap bg/backBtn
tap bg/btn01
in House08
tap bg/btn02
tap bg/btn01
tap bg/btn01
in House02
tap bg/btn01
in House03
tap bg/doorBtn02              # door 0: the key turns
tap bg/doorBtn02              # and it opens
in House04
tap bg/btn01
in House04_0
tap bg/key                    # key1
tap bg/backBtn
tap bg/doorBtn
in House03
tap bg/btn01
tap bg/btn02
in House06
tap bg/doorBtn                # door 1: the key turns
tap bg/doorBtn                # something hidden, then the room with the telephone
in House14
# --- the silver key and the release of the dog
tap bg/btn02
in House14_1
tap bg/key                    # the silver key
tap bg/backBtn
tap bg/doorbtn02              # the silver door
tap bg/doorbtn02
in House15
tap bg/btn01
in House15_0
tap bg/key                    # key2
tap bg/backBtn
tap bg/doorbtn
in House14
tap bg/doorBtn                # on the way out the dog gets loose
in House06
mark dogOut
# --- the kitchen and the drunk dog
tap bg/btn02
in House07
tap bg/doorbtn02              # door 2
tap bg/doorbtn02
in House16
tap bg/btn02                  # with the lighter in hand the kitchen breaks
in House17
tap bg/doorBtn                # the kitchen door, unlocked from inside
tap bg/btn01
in House16
tap bg/btn01                  # the dark room
in House18
use lighter1                  # light
in House18
tap bg/meat
tap bg/btn01
tap bg/btn02
in House17
tap bg/btn02
in House17_0
tap bg/wine
tap bg/plate
combine meat plate
combine meat_plate wine
tap bg/backBtn
tap bg/doorBtn                # out to the yard
in House13
use meat_plate_wine           # the dog drinks and sleeps
in House13
tap bg/btn01
in House01
tap bg/btn02
in House11
tap bg/man                    # the stone man the dog left here
tap bg/btn01
in House01
tap bg/lockbtn                # the house door locked again: the same code
keypad paper
tap bg/door1Btn
in House02
mark dogDown
# --- the cup, the attack, the dead man and the box
tap bg/btn02
tap bg/btn02
tap bg/btn02
in House08
tap bg/btn03
in House08_0
tap bg/key                    # key3, where the dog was
tap bg/backBtn
tap bg/btn02
in House07
tap bg/doorbtn01              # door 3
tap bg/doorbtn01
in House19
tap bg/btn03
in House19_0
tap bg/cup
use cup                       # water in the cup
in House19_0
tap bg/backBtn
tap bg/btn02
in House20
tap bg/key                    # key4
tap bg/btn01
in House19
tap bg/btn01
tap bg/btn02
tap bg/btn01
in House09
tap bg/doorbtn02              # door 4: someone attacks
mark attacked
in House14                    # waking up with nothing
bar close
tap bg/doorBtn
in House06
tap bg/btn02
tap bg/doorbtn01
in House19
tap bg/btn02                  # the dead man
in House20
tap bg/box                    # the belongings come back
bar close
tap bg/btn01
tap bg/btn01
tap bg/btn02
tap bg/btn01
in House09
tap bg/doorbtn02              # door 4 with key4 in hand
tap bg/doorbtn02
in House24
mark diary
# --- the diary, the last keys and the wire
tap bg/diary
tap bg/btn02
in House25
tap bg/btn02
in House26
tap bg/key                    # key5
tap bg/btn01
tap bg/btn01
in House24
tap bg/btn03
in House27
tap bg/btn02
in House28
tap bg/btn02
in House28_0
tap bg/key                    # key6
tap bg/backBtn
tap bg/btn01
tap bg/btn01
in House24
tap bg/btn01
in House09
tap bg/doorbtn01              # door 5
tap bg/doorbtn01
in House23
tap bg/wire
tap bg/btn01
in House09
tap bg/btn01
in House10
tap bg/doorbtn01              # door 6
tap bg/doorbtn01
in House29
# --- the old man asks for water
tap bg/btn01
in House30
tap bg/btn02                  # someone in the next room
in House31
tap bg/doc                    # carried to bed
in House30
tap bg/doc                    # he asks for water
in House30
use cup_water
in House30
tap bg/doc                    # and for his folder
in House30
tap bg/btn01
in House29
# --- the pad, the slot, the light and the seven keyholes
tap bg/btn02
in House32
tap bg/mirup                  # the mirror comes down; a pad behind it
in House32_0
diary diary                   # the diary's last page
keypad pad
in House32_2
use stoneman                  # the stone man fits the slot
in House32_2
tap bg/backBtn
in House32
tap bg/clickBtn               # the light off
in House32
tap bg/mirrorbtn
in House32_1
light                         # coloured light round each keyhole
in House32
tap bg/clickBtn               # the light on again
tap bg/mirrorbtn
in House32_1
mark keyholes
hint keyholes                 # the help: the stone man's light tells the order
keyholes                      # each key into the hole of its colour
in House32
tap bg/folder                 # the mirror opens on the folder
# --- the old man, the telephone and the ending
tap bg/btn01
in House29
tap bg/btn01
in House30
use folder
in House30
tap bg/doc                    # call an ambulance
in House30
tap bg/btn01
tap bg/btn03
in House10
tap bg/btn01
tap bg/btn02
tap bg/btn02
tap bg/btn01
in House06
tap bg/doorBtn
in House14
tap bg/btn01
in House14_0
use wire                      # the telephone's wire
in House14_0
tap bg/phone_btn              # the call: the ending and the credits
in FeatureMovie               # the walkthrough screen
)";
    // The reference stays valid after the call because the string is static; with an ordinary
    // local here the caller would be left with a dangling reference. Every call hands out the same
    // object, so a caller that wants a changed route, say one cut short at a mark, has to copy the
    // text and edit the copy. The text holds six marks, from hall to keyholes, and more steps
    // follow the last one, so a player going from mark to mark needs a seventh playToMark call to
    // reach the final "in FeatureMovie", which playToMark then ends on as the end of the route.
    return route;
}

}  // namespace play
