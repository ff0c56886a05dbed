#pragma once
// Enumerations shared across the game. Values are stored and sent as these numbers.
namespace golf {

enum class EGameType { None = 0, Singleplay = 1, Multiplay = 2, AIPlay = 3, Testplay = 4, Tutorial = 5, QuickMatch = 6 };
enum class EModeType { None = 0, Test = 1, Singleplay = 2, Multiplay = 3, Tutorial = 4 };
enum class ERuleType { None = 0, LongHit = 1, AddOn = 2 };
enum class EGameState { None = 0, Enter = 1, StartUp = 2, Loading = 3, Ready = 4, Shooting = 5, TimesUp = 6, End = 7 };
// The surface under the ball; the values are the physics layer numbers.
enum class EFieldType { None = 0, Hazard = 4, Fairway = 12, Rough = 13, Road = 14, Bunker = 15, Fairway2 = 20 };
enum class EBallFlightType { None = 0, Strait = 1, Push = 2, Pull = 3, Draw = 4, Fade = 5, Hook = 6, Slice = 7 };
enum class EBallState { None = 0, Ready = 1, Flying = 2, Land = 3, Water = 4, Stop = 5 };

const char* ToString(EGameType t);
const char* ToString(EModeType t);
const char* ToString(ERuleType t);

}  // namespace golf
