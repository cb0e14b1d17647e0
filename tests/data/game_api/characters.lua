-- The characters' functions reach their person with the script's arguments
-- (and the factor 1 where the function adds it).
local p = IPoint(10, 20)

Linda_WalkTo(p, 2, 1.5)
Linda_PlayAnim("Wave", 0.5, 3, true)
Linda_PlayReversedAnim("Wave", 2, 1, false)
calls("Linda.WalkTo((10 20), 2, 1.5)",
      "Linda.AddAnimByCountAction(Wave, 0.5, 3, true)",
      "Linda.AddReversedAnimAction(Wave, 2, 1, false)")

-- Linda's activation: the ranch hears of it only when she comes.
SetActiveLinda(true)
calls("Garden.AcceptMessage(Message(ActiveLinda, ))", "Linda.SetActiveLinda(true)")
SetActiveLinda(false)
calls("Linda.SetActiveLinda(false)")

Tom_WalkTo(p, 1, 2)
Tom_SlinkTo(p, 0, 0.5)
Tom_RunTo(p, 3, 1)
Tom_RunChickenTo(p, 4, 1.25)
Tom_WalkToObject("Well", 1, 1)
Tom_PlayAnim("Jump", 1, 2, false)
Tom_PlayReversedAnim("Jump", 1, 2, true)
same(Tom_RunRandomWalking(3, "walk"), true, "Tom_RunRandomWalking")
Tom_RunFall("Down", 2)
Tom_RunHunter()
Tom_RunCatchChicken("Hen")
same(Tom_RunRogatka("a", "b", "c", "d"), true, "Tom_RunRogatka")
same(Tom_RunTalkChicken("Cluck"), true, "Tom_RunTalkChicken")
Tom_RunPlayWithDog("Fetch")
Tom_RunKickBall("Ball", "Goal")
Tom_RunSprinkler("Hose")
calls("Tom.WalkTo((10 20), 1, 2)",
      "Tom.SlinkTo((10 20), 0, 0.5)",
      "Tom.RunTo((10 20), 3, 1)",
      "Tom.RunChickenTo((10 20), 4, 1.25)",
      "Tom.WalkToNamedPoint(Well, 1, 1)",
      "Tom.AddAnimByCountAction(Jump, 1, 2, false)",
      "Tom.AddReversedAnimAction(Jump, 1, 2, true)",
      "Tom.RunRandomWalking(3, walk)",
      "Tom.RunFall(Down, 2)",
      "Tom.RunHunter()",
      "Tom.RunCatchChicken(Hen, 1)",
      "Tom.RunRogatka(a, b, c, d)",
      "Tom.RunTalkChicken(Cluck)",
      "Tom.RunPlayWithDog(Fetch, 1)",
      "Tom.RunKickBall(Ball, Goal)",
      "Tom.RunSprinkler(Hose, 1)")

LP_WalkToObject("Barn", 1, 1)
LP_WalkTo(p, 2, 0.75)
LP_PlayAnim("Dig", 1, 4, false)
same(LP_RunRandomWalking(2, "x"), true, "LP_RunRandomWalking")
LP_PlayReversedAnim("Dig", 1, 1, true)
LP_RunTalkPhone("t1")
LP_RunDarts("d1", "d2")
LP_RunWatercan("t2")
LP_RunFeedHen("h1", "h2")
LP_RunTalkWithDog("w1", "w2")
LP_ShowDream("Cake")
LP_RunRockingChair("t3")
LP_RunGamak("t4")
LP_RunHelloPlayer("t5")
LP_RunSprinkler("t6")
LP_RunHoney("y1", "y2")
LP_RunShears("s1", "s2")
LP_RunFeedDog("t7")
LP_PlayButterfly("t8")
LP_PutInHouse(4.5)
LP_SetPosition(IPoint(5, 6))
LP_FastFinishCurrentBehav()
RunIdle(-1, 7, true)
calls("Vurir.WalkToNamedPoint(Barn, 1, 1)",
      "Vurir.WalkTo((10 20), 2, 0.75)",
      "Vurir.AddAnimByCountAction(Dig, 1, 4, false)",
      "Vurir.RunRandomWalking(2, x)",
      "Vurir.AddReversedAnimAction(Dig, 1, 1, true)",
      "Vurir.RunTalkPhone(t1)",
      "Vurir.RunDarts(d1, d2)",
      "Vurir.RunWatercan(t2, -1)",
      "Vurir.RunFeedHen(h1, h2)",
      "Vurir.RunTalkWithDog(w1, w2)",
      "Vurir.ShowDream(Cake)",
      "Vurir.RunRockingChair(t3)",
      "Vurir.RunGamak(t4)",
      "Vurir.RunHelloPlayer(t5)",
      "Vurir.RunSprinkler(t6)",
      "Vurir.RunHoney(y1, y2)",
      "Vurir.RunShears(s1, s2)",
      "Vurir.RunFeedDog(t7)",
      "Vurir.PlayButterfly(t8)",
      "Vurir.PutInHouse(4.5)",
      "Vurir.SetPosition((5 6))",
      "Vurir.FastFinishCurrentBehaviuor(true)",
      "Vurir.AddWaitAction(-1, 7, true, 0, 1)")

-- Positions are cut toward zero; the coordinates themselves are not.
-- (Scripts see a point only by handing it on: the stand-in shows it.)
Fixture("handAt", 100.9, -3.7)
LP_SetPosition(LP_getPos())
calls("Vurir.SetPosition((100 -3))")
check(math.abs(LP_getX() - 100.9) < 1e-4, "LP_getX")
check(math.abs(LP_getY() + 3.7) < 1e-4, "LP_getY")

-- The dog walks on false and runs on true.
Dog_WalkTo(p, 1, 1, false)
Dog_WalkTo(p, 1, 2, true)
Dog_PlayAnim("Bark", 1, 1, false)
Dog_PlayReversedAnim("Bark", 1, 1, true)
Dog_FastFinishCurrentBehav()
Dog_GoInKennel()
Dog_RunPlayBall()
calls("Dog.WalkTo((10 20), 1, 1)",
      "Dog.RunTo((10 20), 1, 2)",
      "Dog.AddAnimByCountAction(Bark, 1, 1, false)",
      "Dog.AddReversedAnimAction(Bark, 1, 1, true)",
      "Dog.FastFinishCurrentBehaviuor(true)",
      "Dog.GoInKennel(1)",
      "Dog.RunPlayBall(1)")

-- The dog's name goes into the ranch and the texts' value.
Dog_SetName("Rex")
same(gameInfo:getLocalString("DogName", ""), "Rex", "local:DogName")

-- People by name, exactly; the same object each time.
GetPers("Linda"):Wait(2)
GetPers("Linda"):Wait(3)
calls("Linda.Wait(2)", "Linda.Wait(3)")
check(GetPers("Tom") ~= nil and GetPers("Vurir") ~= nil and GetPers("Dog") ~= nil, "GetPers of the others")
TakeLog()
same(GetPers("tom"), nil, "GetPers tom")
same(GetPers("LP"), nil, "GetPers LP")
local text = TakeLog()
check(string.find(text, "No such person us tom", 1, true), "assertion for tom")
check(string.find(text, "No such person us LP", 1, true), "assertion for LP")
check(string.find(text, "MyApplication, line 628", 1, true), "the assertion's source")

-- Purchases: the progress text's digit of the kind; kind 20 is reported.
gameInfo:SetGardenProgress("00000000030000000000")
same(IsPurchaseExist("Bench"), true, "Bench bought")
same(IsPurchaseExist("Hive"), false, "Hive not bought")
gameInfo:SetGardenProgress("00000000000000000000")
same(IsPurchaseExist("Bench"), false, "nothing bought")
TakeLog()
same(IsPurchaseExist("Castle"), false, "unknown purchase")
logged("No such purchase: Castle")
Fixture("bought", 5, 8)
same(LP_GetPurchaseProgress("Hive"), 1, "Hive's level")
same(LP_GetPurchaseProgress("Bench"), 0, "Bench's level")
same(LP_GetPurchaseProgress("Castle"), 0, "unknown purchase's level")
logged("No such purchase: Castle")

same(GetMemSize(), "Used memory: 100 045K", "GetMemSize")
