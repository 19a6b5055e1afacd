# Sources compiled one at a time, outside the unity batches: each would define, for its own use,
# a name that another source of its folder also defines (see Groups.cmake). None needs to: the
# sources of a screen group share their common names through the group's header
# (ArricchimComune.h, LightComune.h, LambdaComune.h, SensoriComune.h), and a name whose value
# differs from one screen to another carries its screen's name.
set(UNITY_ALONE
)
