-- Talk actions, messages for the ranch hand's last action, phrases and the
-- ranch's dialogues.
Linda_AddTalkAction(1, "Hello", true)
Tom_AddTalkAction(2, "Hi", false)
LP_AddTalkAction(2.5, "Howdy", false)
calls("Linda.AddTalkAction(Message(TalkText, Hello, needAction=true), 1)",
      "Tom.AddTalkAction(Message(TalkText, Hi, needAction=false), 2)",
      "Vurir.AddTalkAction(Message(TalkText, Howdy, needAction=false), 2.5)")

AddTalkWindowToLastAction(0.5, "Window")
AddPhraseToLastAction(1.5, "Phrase")
LP_AddShowDreamCloudToLastAction(1, "Cloud", 4)
local message = Message("Custom", "data")
LP_AddMessageToLastAction(message, 3)
calls("Vurir.AddMessageToLastAction(Message(TalkText, Window), 0.5)",
      "Vurir.AddMessageToLastAction(Message(TalkPhrase, Phrase), 1.5)",
      "Vurir.AddMessageToLastAction(Message(ShowDreamCloud, Cloud, time=4), 1)",
      "Vurir.AddMessageToLastAction(Message(Custom, data), 3)")

-- The method of the same name acts on its own person.
GetPers("Tom"):AddTalkWindowToLastAction(2, "Mine")
calls("Tom.AddTalkWindowToLastAction(2, Mine)")

TalkPhrase("Now")
calls("Vurir.AcceptMessage(Message(TalkPhrase, Now))")
LP_SetNotShowPhraseTime(6)
same(Fixture("handSilence"), 6, "phrase-silence time")
LP_SetNotShowPhraseTime(1.5)
same(Fixture("handSilence"), 1.5, "phrase-silence time replaced")

SetTalkActivePerson("Tom")
calls("Garden.AcceptMessage(Message(SetTalkActivePerson, Tom))")
same(Fixture("gardenTalker"), "Tom", "talking person")

StartDialog("Intro", 3)
StartDialogWithPerson("Intro", 4, "Linda")
calls("Garden.StartDialog(Intro, 3, )", "Garden.StartDialog(Intro, 4, Linda)")

-- Talk about selling: chance 1 always passes the draw; the hub's ranch time
-- must be above the minimum.
Fixture("shop", "120.5")
same(MakeTalkAboutSell(100, 1), true, "ranch time above the minimum")
calls("Shop.QueryState(Message(GetGardenTime, ))")
same(MakeTalkAboutSell(120, 0), true, "chance 0 always passes")
same(MakeTalkAboutSell(121, 1), false, "ranch time below the minimum")
Fixture("shop", "120")
same(MakeTalkAboutSell(120, 1), false, "ranch time equal to the minimum")
Fixture("shop", "soon")
same(MakeTalkAboutSell(-1, 1), true, "an answer that is no number counts as 0")
same(MakeTalkAboutSell(0, 1), false, "an answer that is no number counts as 0, not above 0")
Calls()
gameInfo:SetScreenSaverMode(true)
same(MakeTalkAboutSell(0, 1), false, "never in screensaver mode")
calls()
gameInfo:SetScreenSaverMode(false)
